/*
 * Runs warn_if_synchronised against a made-up machine and compares what reaches the standard error
 * stream. Each row sets the two answer_ variables, which synchronised hands back through the
 * kernel_says table; warning_written then installs the table, makes the call with descriptor 2
 * diverted and returns the captured text. The variables are shared by all rows, so they must be
 * set before each call.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "cli/ntp_warning.h"
#include "machine/machine_ops.h"
#include "runtime/stream.h"
#include "support/swapped_descriptor.h"

namespace {

int answer_status = MACHINE_OK;
bool answer_synchronised = false;

int refuse(std::uint8_t, register_block*) { return MACHINE_FAILED; }
std::int64_t no_time() { return 0; }
int finish() { return MACHINE_OK; }
const char* failure() { return "Test machine: refused.\n"; }
// The value is written whatever the status, so the rows that pair a failing status with true show
// that the status alone holds the warning back.
int synchronised(bool* value) {
    *value = answer_synchronised;
    return answer_status;
}
int no_offset(int /*precision*/, double* /*offset*/) { return MACHINE_UNAVAILABLE; }
int utc(bool* local) {
    *local = false;
    return MACHINE_OK;
}

int undeclared(bool* /*utc*/) { return MACHINE_UNAVAILABLE; }
int no_slew(double* /*seconds*/) { return MACHINE_UNAVAILABLE; }

int no_boot(char*, int, std::int64_t*, std::int64_t*) { return MACHINE_UNAVAILABLE; }
int no_sensor(std::int16_t*) { return MACHINE_UNAVAILABLE; }

constexpr machine_ops kernel_says = {refuse, no_time, finish, failure, synchronised, no_offset, utc, undeclared, no_boot, no_slew, nullptr, no_sensor, nullptr, nullptr};

// What warn_if_synchronised writes to the standard error stream.
std::string warning_written() {
    // Text still buffered from earlier would otherwise land in the capture. The second flush has
    // to come before restore, while descriptor 2 is still diverted, or the warning would miss it.
    stream_flush(std_err);
    swapped_descriptor error_output(2, "");
    machine_use(&kernel_says);
    warn_if_synchronised();
    stream_flush(std_err);
    error_output.restore();
    return error_output.contents();
}

TEST(NtpWarning, OnlyWhenTheKernelSaysSynchronised) {
    runtime_start();
    struct row {
        int status;
        bool synchronised;
        bool warns;
    };
    // A machine that cannot say, or whose kernel refuses to, never warns.
    constexpr row rows[] = {
        {MACHINE_OK, true, true},
        {MACHINE_OK, false, false},
        {MACHINE_UNAVAILABLE, true, false},
        {MACHINE_FAILED, true, false},
    };
    for (const row& each : rows) {
        answer_status = each.status;
        answer_synchronised = each.synchronised;
        std::string expected = each.warns ? std::string(NTP_WARNING) + "\n" : "";
        EXPECT_EQ(warning_written(), expected) << "status " << each.status << " synchronised " << each.synchronised;
    }
    // The loop expects NTP_WARNING itself and would follow any change of its wording, so the words
    // are checked here.
    EXPECT_EQ(std::string(NTP_WARNING),
              "Warning: the system clock is synchronised by NTP; stop the time daemon, or stepping the clocks here "
              "will fight it.");
}

}  // namespace
