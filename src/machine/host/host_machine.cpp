// This computer's own clocks: the battery-backed clock through the Linux RTC
// device, the DOS clock's part played by the system clock. Both are read and
// set in the timescale the RTC keeps (UTC unless /etc/adjtime says LOCAL).
//
// Four switches, read from the environment by this backend alone, serve the
// benchmark: SKEWADJ_HOST_POLL=1 waits for the tick by reading the clock
// over and over instead of through the update interrupt;
// SKEWADJ_HOST_SET_AT_TICK=1 sets the RTC at once rather than half a second
// after the tick; SKEWADJ_HOST_PLAIN_SET=1 sets it half a second after the
// last sighting of the tick, as an ordinary process, with no allowance for
// how late the sighting and the wake-up came; SKEWADJ_HOST_TRACE=PATH
// records each setting (host_setting_trace.h).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/rtc.h>
#include <sys/ioctl.h>
#include <sys/timex.h>
#include <unistd.h>

#include "machine/bcd.h"
#include "machine/clock_requests.h"
#include "machine/host/host_approach.h"
#include "machine/host/host_boot_time.h"
#include "machine/host/host_coarse_clock.h"
#include "machine/host/host_failure.h"
#include "machine/host/host_priority.h"
#include "machine/host/host_setting_trace.h"
#include "machine/host/host_timescale.h"
#include "machine/host/host_update_wait.h"
#include "machine/host/host_utc_calendar.h"
#include "machine/machine_ops.h"

namespace {

constexpr const char* FIRST_DEVICE = "/dev/rtc0";
constexpr const char* SECOND_DEVICE = "/dev/rtc";
constexpr const char* SYSTEM_CLOCK = "the system clock (CLOCK_REALTIME)";

constexpr std::int64_t NS_PER_MS = 1000000;
constexpr std::int64_t NS_PER_SECOND = 1000 * NS_PER_MS;
constexpr time_t SECONDS_PER_DAY = 86400;
constexpr std::int64_t BUSY_RETRY_NS = 5000 * NS_PER_MS;  /* how long a busy device is retried */
constexpr long BUSY_PAUSE_NS = 50 * NS_PER_MS;
/* longer than a second, so that a running clock always ticks within it */
constexpr int TICK_WAIT_MS = 1100;
/* an MC146818 whose divider restarts on a setting updates half a second later */
constexpr std::int64_t SETTING_DELAY_NS = 500 * NS_PER_MS;
constexpr long NS_PER_HUNDREDTH = 10000000;
/* how long before the setting moment the real-time priority is taken; the
   sleeps that measure how late a wake-up comes and what a reading costs then
   fill all but the last 15 ms of it, each as long as the last, since a CPU
   idle longer wakes later */
constexpr std::int64_t PRIORITY_LEAD_NS = 60 * NS_PER_MS;
constexpr std::int64_t WAKE_SAMPLE_NS = 15 * NS_PER_MS;
/* the final sleep ends this long before the instant, which is then waited
   out on the clock, so that a wake-up later than usual costs nothing */
constexpr std::int64_t SPIN_NS = 1 * NS_PER_MS;
/* between the update and the sighting of its interrupt, beyond a wake-up's
   lateness, the kernel's worker reads the RTC and arms its alarm again around
   waking this process, which then takes the report: about four readings'
   cost, as measured on rtc_cmos; and a setting restarts the divider with its
   last access, about two readings' worth into it */
constexpr std::int64_t SIGHTING_READINGS = 4;
constexpr std::int64_t RESTART_READINGS = 2;
constexpr std::int64_t SECOND_NS = 1000 * NS_PER_MS;
/* how far a sighting of a tick may be from whole seconds after an earlier one
   and still count as late, and over how many seconds ticks are carried */
constexpr std::int64_t TICK_MATCH_NS = 50 * NS_PER_MS;
constexpr std::int64_t TICK_CARRY_SECONDS = 10;
/* how near its midnight the RTC must not be for a reading of this run to give
   its date: the coarse clock's lag, and the half second a setting puts the RTC
   ahead of its whole seconds */
constexpr time_t DATE_MARGIN_SECONDS = 5;

struct host_state {
    const char* named_device;  /* null: the first device, else the second */
    const char* device;        /* the device in use or last tried */
    int descriptor;
    bool open_failed;          /* the device was not to be had: the run does not wait for it again */
    bool poll_forced;
    bool set_at_tick;
    bool plain_setting;
    std::int64_t read_cost_ns;  /* how long the reading at the last tick took */
    bool priority_held;
    host_priority priority;     /* what to give back when it is let go of */
    bool no_interrupt;         /* the device refused the update interrupt */
    host_updates updates;
    bool after_time_read;      /* the request before this one was a 02h */
    int last_second;           /* what that 02h answered */
    bool tick_seen;            /* tick_ns holds the tick the last wait saw */
    bool tick_known;           /* tick_ns bounds a tick since the last setting */
    std::int64_t tick_ns;
    bool timescale_read;
    bool timescale_local;
    bool rtc_known;            /* rtc_known_at is what the RTC held at rtc_known_ns */
    rtc_time rtc_known_at;
    std::int64_t rtc_known_ns; /* CLOCK_MONOTONIC_COARSE */
    bool rtc_known_read;       /* rtc_known_at was read, not set */
    /* the last setting made at the setting moment: from then on the RTC runs
       half a second ahead of its whole seconds */
    bool set_at_moment;
    rtc_time set_to;
    std::int64_t set_ns;
    char failure[HOST_FAILURE_SIZE];
};

host_state state;

int fail(const char* what, const char* object, int error_number) {
    host_describe_failure(state.failure, sizeof state.failure, what, object, error_number);
    return MACHINE_FAILED;
}

bool switch_on(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

void pause_ns(long duration_ns) {
    timespec pause = {0, duration_ns};
    while (nanosleep(&pause, &pause) < 0 && errno == EINTR) {
    }
}

// Opens the device, trying again for a while when another program holds it.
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

int open_device() {
    if (state.descriptor >= 0) return MACHINE_OK;
    if (state.open_failed) return MACHINE_FAILED;
    int error_number = 0;
    state.device = state.named_device != nullptr ? state.named_device : FIRST_DEVICE;
    state.descriptor = open_path(state.device, &error_number);
    if (state.descriptor < 0 && state.named_device == nullptr && error_number == ENOENT) {
        int second_error = 0;
        state.descriptor = open_path(SECOND_DEVICE, &second_error);
        if (state.descriptor >= 0) state.device = SECOND_DEVICE;
        if (second_error != ENOENT) {
            state.device = SECOND_DEVICE;
            error_number = second_error;
        }
    }
    if (state.descriptor >= 0) return MACHINE_OK;
    state.open_failed = true;
    if (error_number == EBUSY) {
        char busy[HOST_FAILURE_SIZE];
        static_cast<void>(std::snprintf(busy, sizeof busy, "%s is busy", state.device));
        return fail("Real-time clock", busy, error_number);
    }
    return fail("Cannot open real-time clock", state.device, error_number);
}

// Every reading and setting is kept: the system clock's date and the RTC's
// own date away from its midnight are taken from the latest. Whole seconds
// are counted from it, for which the coarse clock serves without a system
// call.
void remember_rtc(const rtc_time* held, bool read) {
    state.rtc_known = true;
    state.rtc_known_read = read;
    state.rtc_known_at = *held;
    state.rtc_known_ns = host_coarse_ns();
}

// The RTC's date changes only at its midnight: until shortly before it, the
// latest reading or setting of the run gives the date without a reading.
bool date_still_known(rtc_time* held) {
    if (!state.rtc_known) return false;
    const rtc_time* known = &state.rtc_known_at;
    std::int64_t since_ns = host_coarse_ns() - state.rtc_known_ns;
    time_t of_day = (static_cast<time_t>(known->tm_hour) * 60 + known->tm_min) * 60 + known->tm_sec;
    if (since_ns < 0 || of_day + since_ns / NS_PER_SECOND + DATE_MARGIN_SECONDS >= SECONDS_PER_DAY) return false;
    *held = *known;
    return true;
}

int read_rtc(rtc_time* reading) {
    *reading = {};
    for (;;) {
        if (ioctl(state.descriptor, RTC_RD_TIME, reading) == 0) {
            remember_rtc(reading, true);
            return MACHINE_OK;
        }
        if (errno != EINTR) return fail("Cannot read real-time clock", state.device, errno);
    }
}

int write_rtc(rtc_time* setting) {
    for (;;) {
        if (ioctl(state.descriptor, RTC_SET_TIME, setting) == 0) {
            remember_rtc(setting, false);
            return MACHINE_OK;
        }
        if (errno != EINTR) return fail("Cannot set real-time clock", state.device, errno);
    }
}

// A tick is seen late, by however long the interrupt or the read took to
// reach this process. Ticks come whole seconds apart, so an earlier sighting
// carried forward by whole seconds bounds the latest tick too, and the
// earlier bound of the two is kept. A sighting that is not whole seconds
// after the last, within TICK_MATCH_NS, starts afresh.
void note_tick(std::int64_t seen_ns) {
    std::int64_t tick_ns = seen_ns;
    if (state.tick_known && !state.plain_setting) {
        std::int64_t elapsed_ns = seen_ns - state.tick_ns;
        std::int64_t seconds = (elapsed_ns + SECOND_NS / 2) / SECOND_NS;
        std::int64_t carried_ns = state.tick_ns + seconds * SECOND_NS;
        std::int64_t mismatch_ns = seen_ns - carried_ns;
        bool matches = seconds >= 1 && seconds <= TICK_CARRY_SECONDS && mismatch_ns > -TICK_MATCH_NS &&
                       mismatch_ns < TICK_MATCH_NS;
        if (matches && carried_ns < seen_ns) tick_ns = carried_ns;
    }
    state.tick_known = true;
    state.tick_seen = true;
    state.tick_ns = tick_ns;
}

// Reads the clock over and over until its seconds leave last_second.
int poll_for_tick(rtc_time* reading) {
    std::int64_t give_up = host_monotonic_ns() + TICK_WAIT_MS * NS_PER_MS;
    while (reading->tm_sec == state.last_second && host_monotonic_ns() < give_up) {
        if (read_rtc(reading) != MACHINE_OK) return MACHINE_FAILED;
    }
    if (reading->tm_sec != state.last_second) {
        note_tick(host_monotonic_ns());
    }
    return MACHINE_OK;
}

// The clock answered the same second as the read before: wait for its next
// update and read it again. A clock that does not tick is answered as it
// reads; the caller's own bound then ends the wait.
// The reading's cost is counted from the interrupt's arrival, which the
// reading follows at once.
int wait_for_tick(rtc_time* reading) {
    if (state.poll_forced || state.no_interrupt) return poll_for_tick(reading);
    int error_number = 0;
    std::int64_t arrival_ns = 0;
    int outcome = host_wait_for_update(state.descriptor, &state.updates, TICK_WAIT_MS, &arrival_ns, &error_number);
    if (outcome == HOST_WAIT_FAILED) {
        return fail("Cannot wait for the update interrupt of real-time clock", state.device, error_number);
    }
    if (outcome == HOST_WAIT_NO_INTERRUPT) {
        state.no_interrupt = true;
        return poll_for_tick(reading);
    }
    if (outcome != HOST_WAIT_TICK) return read_rtc(reading);
    note_tick(arrival_ns);
    int read = read_rtc(reading);
    state.read_cost_ns = host_monotonic_ns() - arrival_ns;
    return read;
}

// Whether the RTC has shown no update since the reading before this request,
// which it would then answer again: known without a reading while the update
// interrupt has been on since a wait, every report of which was followed by
// a reading, and no report is waiting.
int unchanged_since_reading(bool* unchanged) {
    *unchanged = false;
    if (!state.after_time_read || !state.updates.on) return MACHINE_OK;
    int error_number = 0;
    int waiting = host_update_waiting(state.descriptor, &state.updates, &error_number);
    if (waiting < 0) {
        return fail("Cannot wait for the update interrupt of real-time clock", state.device, error_number);
    }
    *unchanged = waiting == 0;
    return MACHINE_OK;
}

// A reading made since the kernel's last timer tick (a few milliseconds at
// most) is as good as a new one for the first request of the time after
// another request: a tick of the RTC it misses is seen, as late as it would
// be, by the request after it.
bool read_just_now(rtc_time* reading) {
    if (state.after_time_read || !state.rtc_known || !state.rtc_known_read) return false;
    if (host_coarse_ns() != state.rtc_known_ns) return false;
    *reading = state.rtc_known_at;
    return true;
}

// The RTC's time for a request of it: after a request of the time the same
// second again means the tick is waited for, and a new one is a sighting of
// it.
int time_for_request(rtc_time* reading) {
    if (read_just_now(reading)) return MACHINE_OK;
    bool unchanged = false;
    if (unchanged_since_reading(&unchanged) != MACHINE_OK) return MACHINE_FAILED;
    if (unchanged) return wait_for_tick(reading);
    if (read_rtc(reading) != MACHINE_OK) return MACHINE_FAILED;
    if (!state.after_time_read) return MACHINE_OK;
    if (reading->tm_sec == state.last_second) return wait_for_tick(reading);
    note_tick(host_monotonic_ns());
    return MACHINE_OK;
}

int answer_time(register_block* block) {
    rtc_time reading;
    if (time_for_request(&reading) != MACHINE_OK) return MACHINE_FAILED;
    state.last_second = reading.tm_sec;
    block->cx = make_word(to_bcd(reading.tm_hour), to_bcd(reading.tm_min));
    block->dx = make_word(to_bcd(reading.tm_sec), 0);
    return MACHINE_OK;
}

int answer_date(register_block* block) {
    rtc_time reading;
    if (!date_still_known(&reading) && read_rtc(&reading) != MACHINE_OK) return MACHINE_FAILED;
    int year = reading.tm_year + 1900;
    block->cx = make_word(to_bcd(year / 100), to_bcd(year % 100));
    block->dx = make_word(to_bcd(reading.tm_mon + 1), to_bcd(reading.tm_mday));
    return MACHINE_OK;
}

void let_go_of_priority() {
    if (!state.priority_held) return;
    state.priority_held = false;
    host_restore_priority(&state.priority);
}

// The last setting made at the setting moment, restarting the divider at
// restart_ns, for the system clock's setting that may follow.
int note_setting(int outcome, const rtc_time* setting, std::int64_t restart_ns, host_setting_record* record) {
    state.set_at_moment = outcome == MACHINE_OK;
    state.set_to = *setting;
    state.set_ns = restart_ns;
    record->set_ns = host_monotonic_ns();
    record->raised = state.priority.raised;
    record->locked = state.priority.locked;
    host_keep_setting(record);
    return outcome;
}

// A setting made at the tick would leave a chip that restarts its divider
// half a second ahead; half a second later it is right whether it restarts
// or not. The tick is sighted late, by the update interrupt's way to this
// process, and the setting's divider restarts some way into the ioctl, so
// the setting is made early by both. The process locks its memory for the
// wait, where allowed, so that no page of it is out on swap at the moment,
// sleeps as it is until shortly before that moment and then at real-time
// priority, where allowed, so that a busy CPU does not make it late. There
// it sleeps a few times to learn how late it wakes (the median, which one
// wake-up stalled by the host does not move) and what a reading of the RTC
// costs (the cheapest: a reading preempted says nothing of the device), and
// from those the allowance; it arrives at the instant by waiting out the
// last millisecond on the clock. The setting is the first system call after
// the arrival; the priority is held through the system clock's setting that
// follows.
int set_at_moment(rtc_time* setting) {
    host_setting_record record = {};
    record.tick_ns = state.tick_ns;
    record.moment_ns = state.tick_ns + SETTING_DELAY_NS;
    state.tick_seen = false;
    if (state.plain_setting) {
        bool tracing = host_trace_wanted();
        record.read_cost_ns = state.read_cost_ns;
        host_sleep_until(record.moment_ns);
        if (tracing) record.woke_ns = host_monotonic_ns();
        int outcome = write_rtc(setting);
        return note_setting(outcome, setting, host_monotonic_ns(), &record);
    }
    host_lock_memory(&state.priority);
    state.priority_held = true;
    std::int64_t lead_ns = record.moment_ns - PRIORITY_LEAD_NS;
    host_sleep_until(lead_ns);
    host_raise_priority(&state.priority);
    host_approach approach = {};
    host_measure_approach(state.descriptor, lead_ns, WAKE_SAMPLE_NS, state.read_cost_ns, &approach);
    std::int64_t restart_ns = RESTART_READINGS * approach.reading_ns;
    record.late_ns = approach.wake_ns;
    record.read_cost_ns = approach.reading_ns;
    record.allowance_ns = approach.wake_ns + SIGHTING_READINGS * approach.reading_ns + restart_ns;
    record.woke_ns = host_arrive_at(record.moment_ns - record.allowance_ns, SPIN_NS);
    int outcome = write_rtc(setting);
    return note_setting(outcome, setting, record.woke_ns + restart_ns, &record);
}

// The reading that gives the fields the setting keeps is made before the
// wait for the setting moment: made at or after the tick, it holds until the
// next one. The date a setting of the time keeps is known without it away
// from midnight. Kernels before 5.4 keep the update timer counting from the
// time the RTC held before a setting (a step back starves it, one forward
// fires it at once), so the update interrupt is off for the setting and the
// next wait turns it on afresh.
int set_rtc(std::uint8_t service, const register_block* block) {
    rtc_time setting;
    if ((service != SET_RTC_TIME || !date_still_known(&setting)) && read_rtc(&setting) != MACHINE_OK) {
        return MACHINE_FAILED;
    }
    int error_number = 0;
    if (host_stop_updates(state.descriptor, &state.updates, &error_number) != 0) {
        return fail("Cannot wait for the update interrupt of real-time clock", state.device, error_number);
    }
    if (service == SET_RTC_TIME) {
        setting.tm_hour = from_bcd(high_byte(block->cx));
        setting.tm_min = from_bcd(low_byte(block->cx));
        setting.tm_sec = from_bcd(high_byte(block->dx));
    } else {
        setting.tm_year = from_bcd(high_byte(block->cx)) * 100 + from_bcd(low_byte(block->cx)) - 1900;
        setting.tm_mon = from_bcd(high_byte(block->dx)) - 1;
        setting.tm_mday = from_bcd(low_byte(block->dx));
    }
    setting.tm_wday = 0;
    setting.tm_yday = 0;
    setting.tm_isdst = 0;
    /* the setting moves the RTC's ticks */
    state.tick_known = false;
    state.set_at_moment = false;
    if (state.set_at_tick || !state.tick_seen) return write_rtc(&setting);
    return set_at_moment(&setting);
}

int read_timescale() {
    if (state.timescale_read) return MACHINE_OK;
    int error_number = 0;
    if (host_read_timescale(HOST_ADJTIME_PATH, &state.timescale_local, &error_number) != 0) {
        return fail("Cannot read", HOST_ADJTIME_PATH, error_number);
    }
    state.timescale_read = true;
    return MACHINE_OK;
}

// The RTC's broken-down time as seconds of its own calendar: a count to
// move by whole days, in no time zone.
tm broken_down(const rtc_time* held) {
    tm broken = {};
    broken.tm_year = held->tm_year;
    broken.tm_mon = held->tm_mon;
    broken.tm_mday = held->tm_mday;
    broken.tm_hour = held->tm_hour;
    broken.tm_min = held->tm_min;
    broken.tm_sec = held->tm_sec;
    broken.tm_isdst = -1;
    return broken;
}

// As timegm answers: -1 for a year beyond a tm.
time_t utc_seconds(tm* broken) {
    time_t seconds = -1;
    return host_utc_seconds(broken, &seconds) ? seconds : -1;
}

time_t calendar_seconds(const rtc_time* held) {
    tm broken = broken_down(held);
    return utc_seconds(&broken);
}

// The date of the RTC's day on which the time of day falls nearest to where
// the RTC stands now: its date, or the day before or after when the RTC
// turned its midnight between the step's setting and this request. The RTC
// is read only when the run has neither read nor set it.
int rtc_date_for(int hour, int minute, int second, tm* date) {
    if (!state.rtc_known) {
        if (open_device() != MACHINE_OK) return MACHINE_FAILED;
        rtc_time reading;
        if (read_rtc(&reading) != MACHINE_OK) return MACHINE_FAILED;
    }
    time_t since_known = static_cast<time_t>((host_coarse_ns() - state.rtc_known_ns) / NS_PER_SECOND);
    time_t rtc_now = calendar_seconds(&state.rtc_known_at) + since_known;
    time_t of_day = rtc_now % SECONDS_PER_DAY;
    if (of_day < 0) of_day += SECONDS_PER_DAY;
    time_t wanted = rtc_now - of_day + (static_cast<time_t>(hour) * 60 + minute) * 60 + second;
    if (wanted - rtc_now > SECONDS_PER_DAY / 2) wanted -= SECONDS_PER_DAY;
    if (rtc_now - wanted > SECONDS_PER_DAY / 2) wanted += SECONDS_PER_DAY;
    if (!host_utc_broken_down(wanted, date)) return fail("Cannot convert the time of", SYSTEM_CLOCK, EOVERFLOW);
    return MACHINE_OK;
}

// Whether a 2Dh gives the time the RTC was set to at its setting moment, with
// the half second it stood at then: the RTC has run on since by the time the
// request arrives (a millisecond or so), and the system clock is set to where
// the RTC is, not where it was.
bool follows_setting(const register_block* block, std::int64_t now_ns) {
    return low_byte(block->dx) == SETTING_DELAY_NS / NS_PER_HUNDREDTH && high_byte(block->cx) == state.set_to.tm_hour &&
           low_byte(block->cx) == state.set_to.tm_min && high_byte(block->dx) == state.set_to.tm_sec &&
           now_ns - state.set_ns < SETTING_DELAY_NS;
}

void add_ns(timespec* time, std::int64_t duration_ns) {
    std::int64_t nanoseconds = time->tv_nsec + duration_ns;
    time->tv_sec += static_cast<time_t>(nanoseconds / NS_PER_SECOND);
    time->tv_nsec = static_cast<long>(nanoseconds % NS_PER_SECOND);
}

// Sets the system clock's time of day with the RTC's date (2Dh), or its date
// keeping its time of day (2Bh), in the clock's timescale. A time or date
// that does not exist is refused, as DOS refuses it.
int set_system_clock(std::uint8_t service, const register_block* block) {
    if (read_timescale() != MACHINE_OK) return MACHINE_FAILED;
    timespec now = {};
    tm broken = {};
    timespec setting = {};
    if (service == SET_DOS_TIME) {
        if (low_byte(block->dx) > 99) return fail("Cannot set", SYSTEM_CLOCK, EINVAL);
        if (rtc_date_for(high_byte(block->cx), low_byte(block->cx), high_byte(block->dx), &broken) != MACHINE_OK) {
            return MACHINE_FAILED;
        }
        broken.tm_hour = high_byte(block->cx);
        broken.tm_min = low_byte(block->cx);
        broken.tm_sec = high_byte(block->dx);
        setting.tv_nsec = low_byte(block->dx) * NS_PER_HUNDREDTH;
    } else {
        if (clock_gettime(CLOCK_REALTIME, &now) != 0) return fail("Cannot read", SYSTEM_CLOCK, errno);
        time_t seconds = now.tv_sec;
        if (state.timescale_local && localtime_r(&seconds, &broken) == nullptr) {
            return fail("Cannot convert the time of", SYSTEM_CLOCK, errno);
        }
        if (!state.timescale_local && !host_utc_broken_down(seconds, &broken)) {
            return fail("Cannot convert the time of", SYSTEM_CLOCK, EOVERFLOW);
        }
        setting.tv_nsec = now.tv_nsec;
        broken.tm_year = (static_cast<std::uint16_t>(block->cx)) - 1900;
        broken.tm_mon = high_byte(block->dx) - 1;
        broken.tm_mday = low_byte(block->dx);
    }
    tm wanted = broken;
    broken.tm_isdst = -1;
    setting.tv_sec = state.timescale_local ? mktime(&broken) : utc_seconds(&broken);
    bool exists = broken.tm_year == wanted.tm_year && broken.tm_mon == wanted.tm_mon &&
                  broken.tm_mday == wanted.tm_mday && broken.tm_hour == wanted.tm_hour &&
                  broken.tm_min == wanted.tm_min && broken.tm_sec == wanted.tm_sec;
    if (!exists) return fail("Cannot set", SYSTEM_CLOCK, EINVAL);
    if (service == SET_DOS_TIME && state.set_at_moment) {
        std::int64_t now_ns = host_monotonic_ns();
        if (follows_setting(block, now_ns)) add_ns(&setting, now_ns - state.set_ns);
    }
    if (clock_settime(CLOCK_REALTIME, &setting) != 0) return fail("Cannot set", SYSTEM_CLOCK, errno);
    return MACHINE_OK;
}

int refuse_unknown(std::uint8_t interrupt_number, const register_block* block) {
    static_cast<void>(std::snprintf(state.failure, sizeof state.failure,
                                    "The host machine does not answer interrupt %02Xh service %02Xh.\n",
                                    static_cast<unsigned>(interrupt_number),
                                    static_cast<unsigned>(high_byte(block->ax))));
    return MACHINE_FAILED;
}

int rtc_request(register_block* block) {
    std::uint8_t service = request_service(block);
    if (!is_rtc_reading(service) && !is_rtc_setting(service)) {
        return refuse_unknown(BIOS_TIME_INTERRUPT, block);
    }
    if (open_device() != MACHINE_OK) return MACHINE_FAILED;
    if (service == READ_RTC_TIME) return answer_time(block);
    if (service == READ_RTC_DATE) return answer_date(block);
    return set_rtc(service, block);
}

int answer(std::uint8_t interrupt_number, register_block* block) {
    std::uint8_t service = request_service(block);
    bool after_time_read = state.after_time_read;
    state.after_time_read = false;
    if (interrupt_number == BIOS_TIME_INTERRUPT) {
        state.after_time_read = after_time_read;
        int outcome = rtc_request(block);
        state.after_time_read = outcome == MACHINE_OK && service == READ_RTC_TIME;
        return outcome;
    }
    if (interrupt_number == DOS_INTERRUPT && is_dos_setting(service)) {
        return set_system_clock(service, block);
    }
    return refuse_unknown(interrupt_number, block);
}

// A real-time priority taken for a setting of the RTC is held through the
// request after it when that sets the system clock, and no further.
int request(std::uint8_t interrupt_number, register_block* block) {
    std::uint8_t service = request_service(block);
    bool held = state.priority_held;
    bool system_clock = interrupt_number == DOS_INTERRUPT && is_dos_setting(service);
    if (held && !system_clock) let_go_of_priority();
    int outcome = answer(interrupt_number, block);
    if (held) let_go_of_priority();
    return outcome;
}

std::int64_t monotonic_ms() { return host_monotonic_ns() / NS_PER_MS; }

// Closing the device turns its update interrupt off (the kernel does so at
// the last close), which the waits left on.
int finish() {
    let_go_of_priority();
    host_write_trace();
    if (state.descriptor < 0) return MACHINE_OK;
    int descriptor = state.descriptor;
    state.descriptor = -1;
    state.updates = {};
    if (close(descriptor) != 0) return fail("Cannot close real-time clock", state.device, errno);
    return MACHINE_OK;
}

const char* failure_text() { return state.failure; }

// Asking changes nothing (no mode bits) and needs no privilege. The kernel
// counts the clock synchronised while a time daemon keeps STA_UNSYNC clear;
// it then also copies the system clock into the RTC every 11 minutes.
int clock_synchronised(bool* synchronised) {
    timex asked = {};
    if (ntp_adjtime(&asked) < 0) return fail("Cannot ask the kernel about", SYSTEM_CLOCK, errno);
    *synchronised = (asked.status & STA_UNSYNC) == 0;
    return MACHINE_OK;
}

// Seconds since 1970 of an RTC reading, in the RTC's timescale.
time_t rtc_epoch_seconds(const rtc_time* reading) {
    tm broken = broken_down(reading);
    return state.timescale_local ? mktime(&broken) : utc_seconds(&broken);
}

double seconds_apart(time_t rtc_seconds, const timespec* system) {
    return static_cast<double>(rtc_seconds - system->tv_sec) -
           static_cast<double>(system->tv_nsec) / static_cast<double>(1000 * NS_PER_MS);
}

// The RTC's seconds turn over at its update: the system clock read just then
// is compared with the whole second the RTC shows from then on.
int rtc_offset(int precision, double* rtc_minus_system) {
    if (read_timescale() != MACHINE_OK || open_device() != MACHINE_OK) return MACHINE_FAILED;
    rtc_time first;
    timespec at_tick = {};
    if (precision == OFFSET_WITHIN_A_SECOND) {
        /* the coarse clock, a few milliseconds behind, costs no system call */
        if (clock_gettime(CLOCK_REALTIME_COARSE, &at_tick) != 0) return fail("Cannot read", SYSTEM_CLOCK, errno);
        if (read_rtc(&first) != MACHINE_OK) return MACHINE_FAILED;
        *rtc_minus_system = seconds_apart(rtc_epoch_seconds(&first), &at_tick);
        return MACHINE_OK;
    }
    if (read_rtc(&first) != MACHINE_OK) return MACHINE_FAILED;
    rtc_time reading = first;
    std::int64_t give_up = host_monotonic_ns() + std::int64_t{2} * TICK_WAIT_MS * NS_PER_MS;
    while (reading.tm_sec == first.tm_sec) {
        if (host_monotonic_ns() >= give_up) {
            return fail("Cannot measure real-time clock", state.device, ETIMEDOUT);
        }
        if (!state.poll_forced && !state.no_interrupt) {
            int error_number = 0;
            std::int64_t arrival_ns = 0;
            int outcome =
                host_wait_for_update(state.descriptor, &state.updates, TICK_WAIT_MS, &arrival_ns, &error_number);
            if (outcome == HOST_WAIT_FAILED) {
                return fail("Cannot wait for the update interrupt of real-time clock", state.device, error_number);
            }
            if (outcome == HOST_WAIT_NO_INTERRUPT) state.no_interrupt = true;
        }
        if (clock_gettime(CLOCK_REALTIME, &at_tick) != 0) return fail("Cannot read", SYSTEM_CLOCK, errno);
        if (read_rtc(&reading) != MACHINE_OK) return MACHINE_FAILED;
    }
    *rtc_minus_system = seconds_apart(rtc_epoch_seconds(&reading), &at_tick);
    return MACHINE_OK;
}

int rtc_keeps_local(bool* local) {
    if (read_timescale() != MACHINE_OK) return MACHINE_FAILED;
    *local = state.timescale_local;
    return MACHINE_OK;
}

int rtc_declared_utc(bool* utc) {
    if (read_timescale() != MACHINE_OK) return MACHINE_FAILED;
    *utc = !state.timescale_local;
    return MACHINE_OK;
}

// The administrator of this computer is told why its files did not open.
bool explains_os_failures() { return true; }

constexpr machine_ops ops = {request,         monotonic_ms,     finish,        failure_text, clock_synchronised, rtc_offset,
                             rtc_keeps_local, rtc_declared_utc, host_boot_time, explains_os_failures};

}  // namespace

const machine_ops* host_machine(const char* device) {
    state = {};
    state.named_device = device;
    state.device = device != nullptr ? device : FIRST_DEVICE;
    state.descriptor = -1;
    state.poll_forced = switch_on("SKEWADJ_HOST_POLL");
    state.set_at_tick = switch_on("SKEWADJ_HOST_SET_AT_TICK");
    state.plain_setting = switch_on("SKEWADJ_HOST_PLAIN_SET");
    static_cast<void>(std::snprintf(state.failure, sizeof state.failure,
                                    "No request of the real-time clock %s has failed.\n", state.device));
    return &ops;
}
