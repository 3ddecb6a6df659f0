// The warning that the RTC and the system clock are more than a day apart:
// when it is given, and the system clock's date worked out from the RTC's
// reading and the offset, across midnight, month, year and decades.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "correct/dates_apart_warning.h"
#include "machine/bcd.h"
#include "machine/clock_requests.h"
#include "machine/machine_ops.h"
#include "runtime/stream.h"
#include "support/swapped_descriptor.h"

namespace {

// What the machine answers: the offset's status and value, the RTC's time and
// date as packed BCD, and whether it refuses the RTC's requests.
int offset_status = MACHINE_OK;
double offset_seconds = 0.0;
std::int16_t rtc_time_cx = 0;
std::int16_t rtc_time_dx = 0;
std::int16_t rtc_date_cx = 0;
std::int16_t rtc_date_dx = 0;
bool refuses = false;

int answer(std::uint8_t interrupt_number, register_block* block) {
    std::uint8_t service = request_service(block);
    if (refuses || interrupt_number != BIOS_TIME_INTERRUPT) return MACHINE_FAILED;
    if (service == READ_RTC_TIME) {
        block->cx = rtc_time_cx;
        block->dx = rtc_time_dx;
        return MACHINE_OK;
    }
    if (service == READ_RTC_DATE) {
        block->cx = rtc_date_cx;
        block->dx = rtc_date_dx;
        return MACHINE_OK;
    }
    return MACHINE_FAILED;
}
std::int64_t no_time() { return 0; }
int finish() { return MACHINE_OK; }
const char* failure() { return "Test machine: refused.\n"; }
int unsynchronised(bool* value) {
    *value = false;
    return MACHINE_OK;
}
int offset(int /*precision*/, double* rtc_minus_system) {
    *rtc_minus_system = offset_seconds;
    return offset_status;
}
int utc(bool* local) {
    *local = false;
    return MACHINE_OK;
}

int undeclared(bool* /*utc*/) { return MACHINE_UNAVAILABLE; }
int no_slew(double* /*seconds*/) { return MACHINE_UNAVAILABLE; }

int no_boot(char*, int, std::int64_t*, std::int64_t*) { return MACHINE_UNAVAILABLE; }
int no_sensor(std::int16_t*) { return MACHINE_UNAVAILABLE; }

constexpr machine_ops two_clocks = {answer, no_time, finish, failure, unsynchronised, offset, utc, undeclared, no_boot, no_slew, nullptr, no_sensor, nullptr, nullptr};

std::string warning_written() {
    stream_flush(std_err);
    swapped_descriptor error_output(2, "");
    machine_use(&two_clocks);
    warn_if_dates_apart();
    stream_flush(std_err);
    error_output.restore();
    return error_output.contents();
}

std::string warning_for(const char* rtc_date, const char* system_date) {
    return std::string("Warning: the RTC says ") + rtc_date + " and the system clock " + system_date +
           "; set the wrong one right and start a new calibration (see skewadj(8)).\n";
}

constexpr double DAY = 86400.0;

TEST(DatesApartWarning, OnlyBeyondADay) {
    runtime_start();
    struct row {
        int status;
        double rtc_minus_system;
        bool refuses;
        bool warns;
    };
    // A machine without a system clock, a measure that failed or is no
    // number, and an RTC that cannot be read say nothing.
    const row rows[] = {
        {MACHINE_OK, DAY, false, false},
        {MACHINE_OK, -DAY, false, false},
        {MACHINE_OK, DAY + 0.5, false, true},
        {MACHINE_OK, -DAY - 0.5, false, true},
        {MACHINE_UNAVAILABLE, 40 * DAY, false, false},
        {MACHINE_FAILED, 40 * DAY, false, false},
        {MACHINE_OK, std::nan(""), false, false},
        {MACHINE_OK, 40 * DAY, true, false},
    };
    rtc_time_cx = 0x1200;
    rtc_time_dx = 0x0000;
    rtc_date_cx = 0x2026;
    rtc_date_dx = 0x0315;
    for (const row& each : rows) {
        offset_status = each.status;
        offset_seconds = each.rtc_minus_system;
        refuses = each.refuses;
        EXPECT_EQ(warning_written().empty(), !each.warns)
            << "status " << each.status << " offset " << each.rtc_minus_system << " refuses " << each.refuses;
    }
    refuses = false;
}

TEST(DatesApartWarning, NamesBothDates) {
    runtime_start();
    struct row {
        int time_cx, time_dx, date_cx, date_dx;  /* the RTC, packed BCD */
        double rtc_minus_system;
        const char* rtc_date;
        const char* system_date;
    };
    const row rows[] = {
        // systemd's epoch a month and a day after the RTC's date
        {0x0805, 0x0000, 0x2026, 0x0315, -32 * DAY, "03/15/2026", "04/16/2026"},
        // the system clock's day turns before the RTC's would
        {0x2359, 0x5000, 0x2026, 0x1231, -DAY - 20, "12/31/2026", "01/02/2027"},
        {0x0000, 0x1000, 0x2028, 0x0301, 2 * DAY, "03/01/2028", "02/28/2028"},
        {0x0000, 0x1000, 0x2028, 0x0301, 2 * DAY + 11, "03/01/2028", "02/27/2028"},
        // an RTC reset to 2000 by a flat battery, the system clock right
        {0x0000, 0x0500, 0x2000, 0x0101, -9852 * DAY, "01/01/2000", "12/22/2026"},
    };
    offset_status = MACHINE_OK;
    for (const row& each : rows) {
        rtc_time_cx = static_cast<std::int16_t>(each.time_cx);
        rtc_time_dx = static_cast<std::int16_t>(each.time_dx);
        rtc_date_cx = static_cast<std::int16_t>(each.date_cx);
        rtc_date_dx = static_cast<std::int16_t>(each.date_dx);
        offset_seconds = each.rtc_minus_system;
        EXPECT_EQ(warning_written(), warning_for(each.rtc_date, each.system_date)) << each.rtc_date;
    }
}

}  // namespace
