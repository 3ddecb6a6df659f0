#include "machine/host/host_system_clock.h"

#include <cerrno>
#include <sys/timex.h>

#include "machine/clock_requests.h"
#include "machine/host/host_coarse_clock.h"
#include "machine/host/host_failure.h"
#include "machine/host/host_rtc_device.h"
#include "machine/host/host_timescale.h"
#include "machine/host/host_units.h"
#include "machine/host/host_utc_calendar.h"
#include "machine/machine_ops.h"

namespace {

// As timegm answers: -1 for a year beyond a tm.
time_t utc_seconds(tm* broken) {
    time_t seconds = -1;
    return host_utc_seconds(broken, &seconds) ? seconds : -1;
}

// The date of the RTC's day on which the time of day falls nearest to where
// the RTC stands now: its date, or the day before or after when the RTC
// turned its midnight between the step's setting and this request. The RTC
// is read only when the run has neither read nor set it.
int rtc_date_for(int hour, int minute, int second, tm* date) {
    rtc_time known = {};
    std::int64_t known_ns = 0;
    if (host_rtc_latest(&known, &known_ns) != MACHINE_OK) return MACHINE_FAILED;
    time_t since_known = static_cast<time_t>((host_coarse_ns() - known_ns) / HOST_NS_PER_SECOND);
    time_t rtc_now = host_rtc_seconds(&known, false) + since_known;
    time_t of_day = rtc_now % HOST_SECONDS_PER_DAY;
    if (of_day < 0) of_day += HOST_SECONDS_PER_DAY;
    time_t wanted = rtc_now - of_day + (static_cast<time_t>(hour) * 60 + minute) * 60 + second;
    if (wanted - rtc_now > HOST_SECONDS_PER_DAY / 2) wanted -= HOST_SECONDS_PER_DAY;
    if (rtc_now - wanted > HOST_SECONDS_PER_DAY / 2) wanted += HOST_SECONDS_PER_DAY;
    if (!host_utc_broken_down(wanted, date)) return host_fail("Cannot convert the time of", HOST_SYSTEM_CLOCK, EOVERFLOW);
    return MACHINE_OK;
}

// The system clock's own date with the 2Bh's, its time of day kept.
int dated_now(bool local, const register_block* block, tm* broken, timespec* setting) {
    timespec now = {};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return host_fail("Cannot read", HOST_SYSTEM_CLOCK, errno);
    time_t seconds = now.tv_sec;
    if (local && localtime_r(&seconds, broken) == nullptr) {
        return host_fail("Cannot convert the time of", HOST_SYSTEM_CLOCK, errno);
    }
    if (!local && !host_utc_broken_down(seconds, broken)) {
        return host_fail("Cannot convert the time of", HOST_SYSTEM_CLOCK, EOVERFLOW);
    }
    setting->tv_nsec = now.tv_nsec;
    broken->tm_year = (static_cast<std::uint16_t>(block->cx)) - 1900;
    broken->tm_mon = high_byte(block->dx) - 1;
    broken->tm_mday = low_byte(block->dx);
    return MACHINE_OK;
}

}  // namespace

int host_system_clock_setting(std::uint8_t service, const register_block* block, timespec* setting) {
    bool local = false;
    if (host_rtc_keeps_local(&local) != MACHINE_OK) return MACHINE_FAILED;
    tm broken = {};
    *setting = {};
    if (service == SET_DOS_TIME) {
        if (low_byte(block->dx) > 99) return host_fail("Cannot set", HOST_SYSTEM_CLOCK, EINVAL);
        if (rtc_date_for(high_byte(block->cx), low_byte(block->cx), high_byte(block->dx), &broken) != MACHINE_OK) {
            return MACHINE_FAILED;
        }
        broken.tm_hour = high_byte(block->cx);
        broken.tm_min = low_byte(block->cx);
        broken.tm_sec = high_byte(block->dx);
        setting->tv_nsec = low_byte(block->dx) * HOST_NS_PER_HUNDREDTH;
    } else if (dated_now(local, block, &broken, setting) != MACHINE_OK) {
        return MACHINE_FAILED;
    }
    tm wanted = broken;
    broken.tm_isdst = -1;
    setting->tv_sec = local ? mktime(&broken) : utc_seconds(&broken);
    bool exists = broken.tm_year == wanted.tm_year && broken.tm_mon == wanted.tm_mon &&
                  broken.tm_mday == wanted.tm_mday && broken.tm_hour == wanted.tm_hour &&
                  broken.tm_min == wanted.tm_min && broken.tm_sec == wanted.tm_sec;
    if (!exists) return host_fail("Cannot set", HOST_SYSTEM_CLOCK, EINVAL);
    return MACHINE_OK;
}

int host_set_system_clock(timespec* setting, std::int64_t run_on_ns) {
    std::int64_t nanoseconds = setting->tv_nsec + run_on_ns;
    setting->tv_sec += static_cast<time_t>(nanoseconds / HOST_NS_PER_SECOND);
    setting->tv_nsec = static_cast<long>(nanoseconds % HOST_NS_PER_SECOND);
    if (clock_settime(CLOCK_REALTIME, setting) != 0) return host_fail("Cannot set", HOST_SYSTEM_CLOCK, errno);
    return MACHINE_OK;
}

time_t host_rtc_seconds(const rtc_time* held, bool local) {
    tm broken = {};
    broken.tm_year = held->tm_year;
    broken.tm_mon = held->tm_mon;
    broken.tm_mday = held->tm_mday;
    broken.tm_hour = held->tm_hour;
    broken.tm_min = held->tm_min;
    broken.tm_sec = held->tm_sec;
    broken.tm_isdst = -1;
    return local ? mktime(&broken) : utc_seconds(&broken);
}

// The kernel counts the clock synchronised while a time daemon keeps
// STA_UNSYNC clear; it then also copies the system clock into the RTC every
// 11 minutes.
int host_clock_synchronised(bool* synchronised) {
    timex asked = {};
    if (ntp_adjtime(&asked) < 0) return host_fail("Cannot ask the kernel about", HOST_SYSTEM_CLOCK, errno);
    *synchronised = (asked.status & STA_UNSYNC) == 0;
    return MACHINE_OK;
}
