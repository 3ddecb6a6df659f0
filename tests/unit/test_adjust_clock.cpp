// Drift correction: the rounding of the automatic correction and its 16-bit
// limit, and what the information file holds after a clock request fails at
// any point of an adjustment.
#include <gtest/gtest.h>

#include "support/temp_file_test.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "correct/adjust_clock.h"
#include "correct/automatic_correction.h"
#include "machine/clock_requests.h"
#include "machine/machine_ops.h"
#include "machine/scripted/scripted_machine.h"
#include "run/end_run.h"

namespace {

struct rounding_case {
    double earned;
    double residue;
    std::int16_t seconds;
    double new_residue;
};

TEST(AutomaticCorrection, RoundsToTheNearestSecondHalvesByTheSignOfTheEarned) {
    constexpr rounding_case cases[] = {
        {0.0, 0.0, 0, 0.0},
        {2.5, 0.0, 3, -0.5},
        {-2.5, 0.0, -3, 0.5},
        {0.75, 0.25, 1, 0.0},
        {-0.75, 0.25, -1, 0.5},
        {0.25, -0.5, 0, -0.25},
        {0.0, -0.5, 0, -0.5},
        {0.0, 0.5, 1, -0.5},
        {0.49, 0.0, 0, 0.49},
        {-0.49, 0.0, 0, -0.49},
        {1.75, 0.0, 2, -0.25},
        {32766.5, 0.0, 32767, -0.5},
        {-32767.5, 0.0, -32768, 0.5},
        /* a residue carried from a factor replaced: the sum owed decides */
        {0.0, -2.125, -2, -0.125},
        {0.0, -2.5, -3, 0.5},
        {0.0, 1.5, 2, -0.5},
        {-0.25, 1.75, 2, -0.5},
        {40000.0, 0.0, 32767, 7233.0},
        {40000.0, 0.25, 32767, 7233.25},
        {-40000.0, 0.0, -32768, -7232.0},
        {32767.0, 0.5, 32767, 0.5},
        {1e12, 0.0, 32767, 1e12 - 32767},
        {-1e12, 0.0, -32768, -1e12 + 32768},
    };
    for (const rounding_case& row : cases) {
        SCOPED_TRACE(testing::Message() << "earned " << row.earned << ", residue " << row.residue);
        double residue = row.residue;
        EXPECT_EQ(automatic_correction(row.earned, &residue), row.seconds);
        EXPECT_EQ(residue, row.new_residue);
    }
}

// An adjustment on a scripted clock that reads 10:00:00 on 2 April 1993 and
// ticks into 10:00:01. The record earns 4 s x 0.625 = 2.5 s (automatic) or
// is corrected by -25 s (manual).
const std::string BEFORE_AUTOMATIC =
    "     0.6250000000000\r\n"
    "      0.000000000000\r\n"
    "            0.000000\r\n"
    "04/02/1993, 09:59:57\r\n"
    "04/01/1993, 10:00:00\r\n";

std::string record_text(const std::string& factor, const std::string& residue, const std::string& total,
                        const std::string& last_adjust) {
    return factor + "\r\n" + residue + "\r\n" + total + "\r\n" + last_adjust + "\r\n" +
           "04/01/1993, 10:00:00\r\n";
}

constexpr std::uint8_t BIOS = BIOS_TIME_INTERRUPT;
constexpr std::uint8_t DOS = DOS_INTERRUPT;

// One run of the operation to its end, as the entry point makes it.
[[noreturn]] void run_adjust(const std::string& path, std::int16_t manual_seconds) {
    adjust_clock(path.c_str(), manual_seconds);
    end_run(EXIT_DONE);
}

class AdjustFaultTest : public TempFileTest {
protected:
    void SetUp() override {
        TempFileTest::SetUp();
        GTEST_FLAG_SET(death_test_style, "fast");
    }
    // The clock's requests of one adjustment with a step of 3 s or -25 s:
    // the reading before, the step, the reading after.
    void start_script(std::int16_t after_cx, std::int16_t after_dx) {
        const script_row rows[] = {
            {BIOS, READ_RTC_TIME, 0x1000, 0x0000, 1, false},
            {BIOS, READ_RTC_TIME, 0x1000, 0x0100, 1, false},
            {BIOS, READ_RTC_DATE, 0x1993, 0x0402, 1, false},
            {BIOS, READ_RTC_TIME, 0x1000, 0x0100, 1, false},
            {BIOS, READ_RTC_TIME, 0x1000, 0x0200, 1, false},
            {BIOS, SET_RTC_TIME, 0, 0, 1, false},
            {DOS, SET_DOS_TIME, 0, 0, 1, false},
            {BIOS, READ_RTC_TIME, after_cx, after_dx, 1, false},
            {BIOS, READ_RTC_TIME, after_cx, static_cast<std::int16_t>(after_dx + 0x0100), 1, false},
            {BIOS, READ_RTC_DATE, 0x1993, 0x0402, 1, false},
        };
        scripted_start(rows, 10);
        machine_use(scripted_machine());
    }
};

// Requests 1-3 read the clock, 4-5 wait for the step's tick, 6 sets the RTC,
// 7 the DOS clock, 8-10 read the clock after the step. A fault before the RTC
// is set leaves the file as it was; once the RTC is set the step is recorded.
TEST_F(AdjustFaultTest, AutomaticRecordAgreesWithTheRtcAfterAFaultAnywhere) {
    const std::string stepped_and_read = record_text(
        "     0.6250000000000", "    -0.5000000000000", "            3.000000", "04/02/1993, 10:00:06");
    const std::string stepped_not_read = record_text(
        "     0.6250000000000", "    -0.5000000000000", "            3.000000", "04/02/1993, 10:00:01");
    for (int fault = 0; fault <= 10; ++fault) {
        SCOPED_TRACE(testing::Message() << "fault at request " << fault);
        write_bytes(BEFORE_AUTOMATIC);
        start_script(0x1000, 0x0500);
        scripted_fail_at(fault);
        int code = fault == 0 ? 0 : 4;
        EXPECT_EXIT(run_adjust(path, 0), testing::ExitedWithCode(code),
                    fault == 0 ? "^$" : "Scripted machine: request refused.");
        const std::string& expected =
            fault == 0 || fault == 7 ? stepped_and_read : fault >= 8 ? stepped_not_read : BEFORE_AUTOMATIC;
        EXPECT_EQ(read_bytes(), expected);
    }
}

// A manual step of -25 s from 10:00:02 lands on 09:59:37, read as 09:59:38;
// the factor is the total over the time since the base, 10:00:00 the day
// before. A total of -20 s would be a drift of 231 ppm: a setting, which keeps
// the factor and begins a new period at the reading after the step. Without
// that reading, the reading before, moved by the step, stands in.
TEST_F(AdjustFaultTest, ManualRecordAgreesWithTheRtcAfterAFaultAnywhere) {
    struct manual_case {
        const char* name;
        std::string before;
        std::string stepped_and_read;
        std::string stepped_not_read;
        const char* said;
    };
    const manual_case cases[] = {
        {"drift of 174 ppm",
         record_text("      0.000000000000", "     0.2500000000000", "            10.00000", "04/02/1993, 09:00:00"),
         record_text(" -0.0001736553289032", "     0.2500000000000", "           -15.00000", "04/02/1993, 09:00:00"),
         record_text(" -0.0001736593498194", "     0.2500000000000", "           -15.00000", "04/02/1993, 09:00:00"),
         "^$"},
        {"setting",
         record_text(" -0.0001157407407407", "     0.2500000000000", "            5.000000", "04/02/1993, 09:00:00"),
         " -0.0001157407407407\r\n      0.000000000000\r\n            0.000000\r\n"
         "04/02/1993, 09:59:38\r\n04/02/1993, 09:59:38\r\n",
         " -0.0001157407407407\r\n      0.000000000000\r\n            0.000000\r\n"
         "04/02/1993, 09:59:36\r\n04/02/1993, 09:59:36\r\n",
         "^Correction taken as a setting: -25 s would mean a drift beyond 200 ppm; the factor is kept and a new "
         "calibration period begins now.\n$"},
    };
    for (const manual_case& item : cases) {
        for (int fault = 0; fault <= 10; ++fault) {
            SCOPED_TRACE(testing::Message() << item.name << ", fault at request " << fault);
            write_bytes(item.before);
            start_script(0x0959, 0x3700);
            scripted_fail_at(fault);
            int code = fault == 0 ? 0 : 4;
            EXPECT_EXIT(run_adjust(path, -25), testing::ExitedWithCode(code),
                        fault == 0 ? item.said : "Scripted machine: request refused.");
            const std::string& expected = fault == 0 || fault == 7 ? item.stepped_and_read
                                          : fault >= 8              ? item.stepped_not_read
                                                                    : item.before;
            EXPECT_EQ(read_bytes(), expected);
        }
    }
}

}  // namespace
