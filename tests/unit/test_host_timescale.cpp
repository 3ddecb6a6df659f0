// The RTC's timescale from /etc/adjtime, and the failure lines of the host
// backend. Neither touches a clock.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "machine/host/host_failure.h"
#include "machine/host/host_timescale.h"

namespace {

// Reads the RTC's timescale from real files in a scratch directory, and composes failure lines in
// buffers of chosen sizes. The fixture gives a test a directory of its own and the name of a file
// in it, which does not exist until the test creates something there. The tests of the failure
// lines need no fixture: they pass an errno value and check the text left in the buffer.
class AdjtimeFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
        char pattern[] = "/tmp/skewadj-adjtime-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        path = directory + "/adjtime";
    }
    void TearDown() override {
        // The file goes first, since rmdir takes only an empty directory; where no file was made,
        // unlink fails and changes nothing.
        unlink(path.c_str());
        rmdir(directory.c_str());
    }
    void write(const char* contents) {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(contents, file);
        std::fclose(file);
    }
    std::string directory;
    std::string path;
};

TEST_F(AdjtimeFile, ThirdLineDecides) {
    struct row {
        const char* contents;
        bool local;
    };
    // LOCAL counts as the whole third line, in capitals, with LF, CR LF or nothing after it.
    // LOCALTIME, local, and a LOCAL on line one or two read as UTC, as does an empty file.
    constexpr row rows[] = {
        {"0.0 0 0.0\n0\nLOCAL\n", true},
        {"0.0 0 0.0\r\n0\r\nLOCAL\r\n", true},
        {"0.0 0 0.0\n0\nLOCAL", true},
        {"0.0 0 0.0\n0\nUTC\n", false},
        {"0.0 0 0.0\n0\nLOCALTIME\n", false},
        {"0.0 0 0.0\n0\nlocal\n", false},
        {"LOCAL\n0\nUTC\n", false},
        {"0.0 0 0.0\nLOCAL\n", false},
        {"", false},
    };
    for (const row& case_row : rows) {
        write(case_row.contents);
        // Starts as the opposite of the answer, so a call that leaves it unset fails the row.
        bool local = !case_row.local;
        int error_number = 0;
        EXPECT_EQ(host_read_timescale(path.c_str(), &local, &error_number), 0) << case_row.contents;
        EXPECT_EQ(local, case_row.local) << case_row.contents;
    }
}

TEST_F(AdjtimeFile, MissingFileMeansUtcButUnreadableFails) {
    bool local = true;
    int error_number = 0;
    EXPECT_EQ(host_read_timescale(path.c_str(), &local, &error_number), 0);
    EXPECT_FALSE(local);

    // A directory gives EISDIR even to root, whom permission bits would not stop.
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    EXPECT_EQ(host_read_timescale(path.c_str(), &local, &error_number), -1);
    EXPECT_EQ(error_number, EISDIR);
    // TearDown's unlink cannot remove a directory, and its rmdir would then find the parent not
    // empty.
    rmdir(path.c_str());
}

TEST(HostFailure, NamesObjectReasonAndErrno) {
    char text[HOST_FAILURE_SIZE];
    host_describe_failure(text, sizeof text, "Cannot open real-time clock", "/dev/rtc0", EACCES);
    EXPECT_STREQ(text, "Cannot open real-time clock /dev/rtc0: Permission denied (EACCES).\n");
    host_describe_failure(text, sizeof text, "Cannot set", "the system clock (CLOCK_REALTIME)", EPERM);
    EXPECT_STREQ(text, "Cannot set the system clock (CLOCK_REALTIME): Operation not permitted (EPERM).\n");
}

// No device at all: the failure line as ever, then what an administrator can do.
TEST(HostFailure, MissingDeviceSaysWhatToDo) {
    const char* advice =
        "Load the RTC's kernel driver (modprobe rtc_cmos on a PC) or name the device with "
        "SKEWADJ_MACHINE=host:/dev/rtcN; a container, or a virtual machine without an RTC, has no clock to "
        "correct.\n";
    char text[HOST_FAILURE_SIZE];
    host_describe_failure(text, sizeof text, "Cannot open real-time clock", "/dev/rtc0", ENOENT);
    EXPECT_EQ(std::string(text),
              std::string("Cannot open real-time clock /dev/rtc0: No such file or directory (ENOENT).\n") + advice);
    /* ENOENT from anything but the device's open is no missing RTC */
    host_describe_failure(text, sizeof text, "Cannot read", "/etc/adjtime", ENOENT);
    EXPECT_STREQ(text, "Cannot read /etc/adjtime: No such file or directory (ENOENT).\n");
    /* too little room for the advice: the failure line alone */
    char short_text[100];
    // The line has 75 characters, 76 bytes with its NUL, so 100 bytes hold it but not the advice,
    // which is dropped whole and not cut.
    host_describe_failure(short_text, sizeof short_text, "Cannot open real-time clock", "/dev/rtc0", ENOENT);
    EXPECT_STREQ(short_text, "Cannot open real-time clock /dev/rtc0: No such file or directory (ENOENT).\n");
}

TEST(HostFailure, LongObjectIsCutButStillEndsTheLine) {
    char text[32];
    host_describe_failure(text, sizeof text, "Cannot open real-time clock", "/dev/a-very-long-device-name", EACCES);
    // The buffer is filled to its last byte: 30 characters of text, the newline at index 30, the
    // NUL at 31.
    EXPECT_EQ(std::strlen(text), sizeof text - 1);
    EXPECT_EQ(text[sizeof text - 2], '\n');
}

}  // namespace
