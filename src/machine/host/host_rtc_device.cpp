#include "machine/host/host_rtc_device.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "machine/host/host_coarse_clock.h"
#include "machine/host/host_failure.h"
#include "machine/host/host_units.h"
#include "machine/host/host_update_wait.h"
#include "machine/host/host_utc_calendar.h"
#include "machine/machine_ops.h"

namespace {

constexpr const char* FIRST_DEVICE = "/dev/rtc0";
constexpr const char* SECOND_DEVICE = "/dev/rtc";
constexpr std::int64_t BUSY_RETRY_NS = 5000 * HOST_NS_PER_MS; /* how long a busy device is retried */
constexpr long BUSY_PAUSE_NS = 50 * HOST_NS_PER_MS;
/* how near its midnight the RTC must not be for a reading of this run to give
   its date: the coarse clock's lag, and the half second a setting puts the RTC
   ahead of its whole seconds */
constexpr time_t DATE_MARGIN_SECONDS = 5;

struct host_rtc {
    const char* named_device; /* null: the first device, else the second */
    const char* device;       /* the device in use or last tried */
    int descriptor;
    bool open_failed; /* the device was not to be had: the run does not wait for it again */
    bool known;       /* known_at is what the RTC held at known_ns */
    rtc_time known_at;
    std::int64_t known_ns; /* CLOCK_MONOTONIC_COARSE */
    bool known_read;       /* known_at was read, not set */
    int settings;          /* made in this run */
};

host_rtc rtc;

void pause_ns(long duration_ns) {
    timespec pause = {0, duration_ns};
    while (nanosleep(&pause, &pause) < 0 && errno == EINTR) {
    }
}

// The retries are timed from the first refusal.
int open_path(const char* path, int* error_number) {
    std::int64_t give_up = 0;
    for (;;) {
        int descriptor = open(path, O_RDONLY | O_CLOEXEC);
        if (descriptor >= 0) return descriptor;
        *error_number = errno;
        if (*error_number == EINTR) continue;
        if (*error_number != EBUSY) return -1;
        std::int64_t now = host_monotonic_ns();
        if (give_up == 0) give_up = now + BUSY_RETRY_NS;
        if (now >= give_up) return -1;
        pause_ns(BUSY_PAUSE_NS);
    }
}

// Whole seconds are counted from the latest reading or setting, for which the
// coarse clock serves without a system call.
void remember(const rtc_time* held, bool read) {
    rtc.known = true;
    rtc.known_read = read;
    rtc.known_at = *held;
    rtc.known_ns = host_coarse_ns();
}

}  // namespace

void host_rtc_start(const char* named_device) {
    rtc = {};
    rtc.named_device = named_device;
    rtc.device = named_device != nullptr ? named_device : FIRST_DEVICE;
    rtc.descriptor = -1;
}

const char* host_rtc_path() { return rtc.device; }

int host_rtc_descriptor() { return rtc.descriptor; }

int host_rtc_open() {
    if (rtc.descriptor >= 0) return MACHINE_OK;
    if (rtc.open_failed) return MACHINE_FAILED;
    int error_number = 0;
    rtc.device = rtc.named_device != nullptr ? rtc.named_device : FIRST_DEVICE;
    rtc.descriptor = open_path(rtc.device, &error_number);
    if (rtc.descriptor < 0 && rtc.named_device == nullptr && error_number == ENOENT) {
        int second_error = 0;
        rtc.descriptor = open_path(SECOND_DEVICE, &second_error);
        if (rtc.descriptor >= 0) rtc.device = SECOND_DEVICE;
        if (second_error != ENOENT) {
            rtc.device = SECOND_DEVICE;
            error_number = second_error;
        }
    }
    if (rtc.descriptor >= 0) return MACHINE_OK;
    rtc.open_failed = true;
    if (error_number == EBUSY) {
        char busy[HOST_FAILURE_SIZE];
        static_cast<void>(std::snprintf(busy, sizeof busy, "%s is busy", rtc.device));
        return host_fail("Real-time clock", busy, error_number);
    }
    return host_fail("Cannot open real-time clock", rtc.device, error_number);
}

int host_rtc_read(rtc_time* reading) {
    *reading = {};
    for (;;) {
        if (ioctl(rtc.descriptor, RTC_RD_TIME, reading) == 0) {
            remember(reading, true);
            return MACHINE_OK;
        }
        if (errno != EINTR) return host_fail("Cannot read real-time clock", rtc.device, errno);
    }
}

namespace {

// The setting with the day of the week and of the year of its date: a chip
// of the DS1307 family keeps the day of the week in a register of its own,
// which the driver writes from the setting as it is.
rtc_time with_week_day(const rtc_time* setting) {
    rtc_time dated = *setting;
    tm broken = {};
    broken.tm_year = setting->tm_year;
    broken.tm_mon = setting->tm_mon;
    broken.tm_mday = setting->tm_mday;
    time_t seconds = 0;
    if (host_utc_seconds(&broken, &seconds)) {
        dated.tm_wday = broken.tm_wday;
        dated.tm_yday = broken.tm_yday;
    }
    return dated;
}

}  // namespace

int host_rtc_write(const rtc_time* setting) {
    rtc_time dated = with_week_day(setting);
    for (;;) {
        if (ioctl(rtc.descriptor, RTC_SET_TIME, &dated) == 0) {
            remember(setting, false);
            ++rtc.settings;
            return MACHINE_OK;
        }
        if (errno != EINTR) return host_fail("Cannot set real-time clock", rtc.device, errno);
    }
}

int host_rtc_settings() { return rtc.settings; }

int host_rtc_close() {
    if (rtc.descriptor < 0) return MACHINE_OK;
    int descriptor = rtc.descriptor;
    rtc.descriptor = -1;
    if (close(descriptor) != 0) return host_fail("Cannot close real-time clock", rtc.device, errno);
    return MACHINE_OK;
}

bool host_rtc_date_known(rtc_time* held) {
    if (!rtc.known) return false;
    const rtc_time* known = &rtc.known_at;
    std::int64_t since_ns = host_coarse_ns() - rtc.known_ns;
    time_t of_day = (static_cast<time_t>(known->tm_hour) * 60 + known->tm_min) * 60 + known->tm_sec;
    if (since_ns < 0 || of_day + since_ns / HOST_NS_PER_SECOND + DATE_MARGIN_SECONDS >= HOST_SECONDS_PER_DAY) return false;
    *held = *known;
    return true;
}

bool host_rtc_read_this_tick(rtc_time* reading) {
    if (!rtc.known || !rtc.known_read) return false;
    if (host_coarse_ns() != rtc.known_ns) return false;
    *reading = rtc.known_at;
    return true;
}

int host_rtc_latest(rtc_time* held, std::int64_t* at_ns) {
    if (!rtc.known) {
        if (host_rtc_open() != MACHINE_OK) return MACHINE_FAILED;
        rtc_time reading;
        if (host_rtc_read(&reading) != MACHINE_OK) return MACHINE_FAILED;
    }
    *held = rtc.known_at;
    *at_ns = rtc.known_ns;
    return MACHINE_OK;
}
