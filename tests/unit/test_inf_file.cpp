// The information file: its five-line form byte for byte, reading it back,
// the rewrite in place, and which files hold a valid record.
#include <gtest/gtest.h>

#include "support/temp_file_test.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "infofile/inf_record.h"
#include "infofile/read_inf_record.h"
#include "infofile/write_inf_file.h"
#include "runtime/stream.h"
#include "timecal/calendar.h"

namespace {

// Writes records through the streams and compares the bytes on disk, then reads files back, well
// formed or not, and compares the fields. The two texts below are the expected bytes of a fresh
// record and of one in use, and several tests share them. A test that rewrites reads the record
// first and hands the same open stream to the writer. The streams are closed before the bytes are
// compared, since output may still be waiting in them.
const std::string INSTALLED =
    "      0.000000000000\r\n"
    "      0.000000000000\r\n"
    "            0.000000\r\n"
    "03/15/1993, 08:05:09\r\n"
    "03/15/1993, 08:05:09\r\n";

const std::string IN_USE =
    " -3.472222222222e-05\r\n"
    "    -0.3125000000000\r\n"
    "           -27.00000\r\n"
    "04/02/1993, 07:58:41\r\n"
    "03/15/1993, 08:05:09\r\n";

class InfFileTest : public TempFileTest {
protected:
    // Reads the file as it stands; the stream stays open for a rewrite.
    bool read_record(inf_record* record, stream** opened = nullptr) {
        // "r+" allows both reading and writing, so the stream handed back can serve the rewrite.
        stream* file = stream_open(path.c_str(), "r+");
        EXPECT_NE(file, nullptr);
        // An ASSERT cannot be used in a function that returns a value, so the null stream is
        // reported above and turned away here.
        if (file == nullptr) return false;
        if (opened != nullptr) *opened = file;
        return read_inf_record(file, record);
    }
};

inf_record in_use_record() {
    inf_record record = {};
    // The quotient, -0.0000347222..., never ends in decimal, so the file holds it rounded to 13
    // digits. The residue and the total are exact both in binary and in the text.
    record.adj_factor = -25.0 / 720000.0;
    record.adj_residue = -0.3125;
    record.adj_total = -27.0;
    make_tm(1993, 4, 2, 7, 58, 41, &record.last_adjust);
    make_tm(1993, 3, 15, 8, 5, 9, &record.base_time);
    return record;
}

void expect_time(const time_record& time, int year, int month, int day, int hour, int minute, int second) {
    // The expected time comes from make_tm, so the day of the year and the weekday, which the file
    // does not hold, are checked as well.
    time_record expected = {};
    make_tm(static_cast<std::int16_t>(year), static_cast<std::int16_t>(month), static_cast<std::int16_t>(day),
            static_cast<std::int16_t>(hour), static_cast<std::int16_t>(minute),
            static_cast<std::int16_t>(second), &expected);
    EXPECT_EQ(time.tm_year, expected.tm_year);
    EXPECT_EQ(time.tm_mon, expected.tm_mon);
    EXPECT_EQ(time.tm_mday, expected.tm_mday);
    EXPECT_EQ(time.tm_hour, expected.tm_hour);
    EXPECT_EQ(time.tm_min, expected.tm_min);
    EXPECT_EQ(time.tm_sec, expected.tm_sec);
    EXPECT_EQ(time.tm_yday, expected.tm_yday);
    EXPECT_EQ(time.tm_wday, expected.tm_wday);
    EXPECT_EQ(time.tm_isdst, 0);
    EXPECT_EQ(time.tm_hsec, 0);
}

TEST_F(InfFileTest, FreshRecordIsTheInstalledFile) {
    // "wx" creates the file and fails if it exists, so the path must still be free here.
    stream* file = stream_open(path.c_str(), "wx");
    ASSERT_NE(file, nullptr);
    inf_record record = {};
    make_tm(1993, 3, 15, 8, 5, 9, &record.last_adjust);
    record.base_time = record.last_adjust;
    write_inf_file(&record, file);
    ASSERT_EQ(close_file_streams(nullptr), 0);
    EXPECT_EQ(read_bytes(), INSTALLED);
    // Five lines of 22 bytes: 20 characters, CR and LF.
    EXPECT_EQ(read_bytes().size(), 110u);
}

TEST_F(InfFileTest, RecordInUseWritesAndReadsBack) {
    stream* file = stream_open(path.c_str(), "wx");
    ASSERT_NE(file, nullptr);
    inf_record written = in_use_record();
    write_inf_file(&written, file);
    ASSERT_EQ(close_file_streams(nullptr), 0);
    EXPECT_EQ(read_bytes(), IN_USE);

    inf_record record = {};
    ASSERT_TRUE(read_record(&record));
    // The rounded factor is compared within a tolerance; the two numbers below come back exactly.
    EXPECT_NEAR(record.adj_factor, -3.472222222222e-05, 1e-18);
    EXPECT_EQ(record.adj_residue, -0.3125);
    EXPECT_EQ(record.adj_total, -27.0);
    expect_time(record.last_adjust, 1993, 4, 2, 7, 58, 41);
    expect_time(record.base_time, 1993, 3, 15, 8, 5, 9);
}

TEST_F(InfFileTest, TotalKeepsSevenDigitsFactorThirteen) {
    stream* file = stream_open(path.c_str(), "wx");
    ASSERT_NE(file, nullptr);
    inf_record written = in_use_record();
    written.adj_factor = 2.0 / 3.0;
    written.adj_total = 12345678.0;
    write_inf_file(&written, file);
    ASSERT_EQ(close_file_streams(nullptr), 0);
    // 66 bytes are the three number lines. 2/3 keeps 13 digits, while 12345678 keeps seven and so
    // turns to exponent form.
    EXPECT_EQ(read_bytes().substr(0, 66),
              "     0.6666666666667\r\n"
              "    -0.3125000000000\r\n"
              "        1.234568e+07\r\n");
    inf_record record = {};
    ASSERT_TRUE(read_record(&record));
    EXPECT_NEAR(record.adj_factor, 0.6666666666667, 1e-15);
    // The digits lost in writing stay lost: 1.234568e+07 reads as 12345680.
    EXPECT_EQ(record.adj_total, 12345680.0);
}

// Hand-written forms the reader takes as the written one.
TEST_F(InfFileTest, LooseFormsReadAsTheWrittenOne) {
    // Shown to be accepted: LF or blanks between fields, a tab, a capital E, a missing zero before
    // the point, single-digit dates and times, and no blank after the comma. Text after the fifth
    // field, with or without a Ctrl-Z, is ignored.
    const std::string forms[] = {
        " -3.472222222222e-05\n    -0.3125000000000\n           -27.00000\n"
        "04/02/1993, 07:58:41\n03/15/1993, 08:05:09\n",
        "-3.472222222222E-05\r\n\t-.3125\r\n-27\r\n4/2/1993,   7:58:41\r\n3/15/1993,8:5:9",
        "-3.472222222222e-05 -0.3125 -27 04/02/1993, 07:58:41 03/15/1993, 08:05:09\r\n\x1a garbage",
        IN_USE + "a sixth line\r\n",
    };
    for (const std::string& form : forms) {
        SCOPED_TRACE(form);
        write_bytes(form);
        inf_record record = {};
        ASSERT_TRUE(read_record(&record));
        EXPECT_NEAR(record.adj_factor, -3.472222222222e-05, 1e-18);
        EXPECT_EQ(record.adj_residue, -0.3125);
        EXPECT_EQ(record.adj_total, -27.0);
        expect_time(record.last_adjust, 1993, 4, 2, 7, 58, 41);
        expect_time(record.base_time, 1993, 3, 15, 8, 5, 9);
        close_file_streams(nullptr);
    }
}

TEST_F(InfFileTest, IncompleteOrInvalidRecordsAreRefused) {
    const std::string good_numbers = "0\r\n0\r\n0\r\n";
    const std::string good_time = "03/15/1993, 08:05:09\r\n";
    // The Ctrl-Z in front ends the text before any field. The three cuts leave two number lines, a
    // fourth line ending after "07", and a fifth without its time. 1e309 is just past the largest
    // double. In "031/5/1993" the third digit stands where the slash should be, as the fifth digit
    // of "19930" does for the comma.
    const std::string invalid[] = {
        "",
        "\x1a" + IN_USE,
        IN_USE.substr(0, 44),
        IN_USE.substr(0, 80),
        IN_USE.substr(0, 100),
        "abc\r\n0\r\n0\r\n" + good_time + good_time,
        "0\r\nx0\r\n0\r\n" + good_time + good_time,
        "1e999\r\n0\r\n0\r\n" + good_time + good_time,
        "0\r\n-1e400\r\n0\r\n" + good_time + good_time,
        "0\r\n0\r\n1e309\r\n" + good_time + good_time,
        good_numbers + "13/15/1993, 08:05:09\r\n" + good_time,
        good_numbers + "00/15/1993, 08:05:09\r\n" + good_time,
        good_numbers + good_time + "03/32/1993, 08:05:09\r\n",
        good_numbers + good_time + "03/00/1993, 08:05:09\r\n",
        good_numbers + good_time + "03/15/1993, 24:05:09\r\n",
        good_numbers + good_time + "03/15/1993, -1:05:09\r\n",
        good_numbers + good_time + "03/15/1993, 08:60:09\r\n",
        good_numbers + good_time + "03/15/1993, 08:05:60\r\n",
        good_numbers + good_time + "03/15/1993 08:05:09\r\n",
        good_numbers + good_time + "03-15-1993, 08:05:09\r\n",
        good_numbers + good_time + "03/15/19930, 08:05:09\r\n",
        good_numbers + good_time + "03/15/1993, 08:05\r\n",
        good_numbers + good_time + "031/5/1993, 08:05:09\r\n",
    };
    for (const std::string& bytes : invalid) {
        SCOPED_TRACE(bytes);
        // The file is written anew for each case, after the previous case's stream has been
        // closed.
        write_bytes(bytes);
        inf_record record = {};
        EXPECT_FALSE(read_record(&record));
        close_file_streams(nullptr);
    }
    // The edges of every range are valid.
    write_bytes(good_numbers + "12/31/1993, 23:59:59\r\n01/01/1993, 00:00:00\r\n");
    inf_record record = {};
    EXPECT_TRUE(read_record(&record));
}

TEST_F(InfFileTest, RewriteOfALongerFileKeepsItsTail) {
    const std::string tail = "a sixth line\r\n\x1a";
    // The five lines take 69 bytes here and the written form takes 110, so the rewrite covers the
    // sixth line, the Ctrl-Z and 26 of the 40 blanks. The last 14 blanks are what must survive.
    write_bytes("   0\r\n      0\r\n      0\r\n  3/15/1993,  8:05:09\r\n03/15/1993, 08:05:09\r\n" + tail +
                std::string(40, ' '));
    std::string before = read_bytes();
    inf_record record = {};
    stream* file = nullptr;
    ASSERT_TRUE(read_record(&record, &file));
    // Reading has moved the stream on and nothing here seeks back, so the writer itself has to
    // return to the start.
    write_inf_file(&record, file);
    ASSERT_EQ(close_file_streams(nullptr), 0);
    std::string after = read_bytes();
    // The size stays at 124 bytes: a rewrite does not truncate.
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(0, 110), INSTALLED);
    EXPECT_EQ(after.substr(110), before.substr(110));
}

TEST_F(InfFileTest, RewriteOfAShorterFileGrowsToTheWholeForm) {
    // These 42 bytes are fewer than the 110 of the written form, so the rewrite has to run past
    // the old end.
    write_bytes("0\n0\n0\n3/15/1993, 8:05:09\n3/15/1993, 8:5:9\n");
    inf_record record = {};
    stream* file = nullptr;
    ASSERT_TRUE(read_record(&record, &file));
    write_inf_file(&record, file);
    ASSERT_EQ(close_file_streams(nullptr), 0);
    EXPECT_EQ(read_bytes(), INSTALLED);
}

}  // namespace
