// The setting of the RTC as a protocol over a run's requests. When the RTC
// is set depends on the 02h read before it, and the priority taken for that
// setting is carried into the 2Dh after it: what one request leaves for the
// next is this file's record (host_protocol) and no one else's, four marks:
//
//   TIME READ(s)   the request before was a 02h, answered with second s
//   TICK SIGHTED   a tick of the RTC was seen since its last setting; tick_ns
//                  bounds it
//   SET AT MOMENT  the RTC was last set at its moment, to set_to; its divider
//                  restarted at set_ns, so it stands half a second ahead of
//                  its whole seconds since
//   PRIORITY HELD  memory locked and real-time priority, taken for that setting
//
// A step of the clocks makes its requests in this order, one row each (the
// date's only when the step crosses midnight):
//
//   request  in                   does                                 leaves
//   02h      not TIME READ        reads the RTC, or takes a reading    TIME READ(s)
//                                 made in the kernel's current timer
//                                 tick
//   02h      TIME READ(s)         shows s still (read, or no update    TIME READ(s'),
//                                 reported): waits for the tick and    TICK SIGHTED
//                                 reads; shows another second s': the
//                                 reading is the sighting
//   03h      TICK SIGHTED         sets the RTC at tick_ns + 0.5 s,     SET AT MOMENT,
//                                 the priority taken 60 ms before      PRIORITY HELD
//            not TICK SIGHTED     sets the RTC at once                 -
//   04h                           reads the date, or knows it from     -
//                                 the latest reading away from midnight
//   05h      as 03h
//   2Dh      SET AT MOMENT, and   sets the system clock on by the      -
//            set_to's time .50    time since set_ns: where the RTC
//            within 0.5 s of it   is now, not where it was set
//            otherwise            sets the system clock as asked       -
//   2Bh                           sets the system clock's date         -
//
// TIME READ lasts one request: only a 02h that answers leaves it. A setting
// of the RTC ends TICK SIGHTED and SET AT MOMENT, as it moves the ticks.
// PRIORITY HELD is given back after the request that follows its setting
// when that is a 2Dh or a 2Bh, before it otherwise, and at the end of the
// run. The benchmark's switches: SKEWADJ_HOST_SET_AT_TICK sets the RTC at
// once even with a tick sighted; SKEWADJ_HOST_PLAIN_SET sets it at its
// moment as an ordinary process and carries no sighting forward.
//
// Invariant: the record tells only what still holds. tick_ns lies at or just
// after a tick of the RTC as it has run since its last setting (a tick is
// seen late, never early), and a priority is never held beyond the request
// after the setting that took it.
#include "machine/host/host_protocol.h"

#include <linux/rtc.h>

#include "machine/clock_requests.h"
#include "machine/host/host_failure.h"
#include "machine/host/host_priority.h"
#include "machine/host/host_rtc_device.h"
#include "machine/host/host_rtc_registers.h"
#include "machine/host/host_rtc_tick.h"
#include "machine/host/host_setting_moment.h"
#include "machine/host/host_system_clock.h"
#include "machine/host/host_units.h"
#include "machine/host/host_update_wait.h"
#include "machine/machine_ops.h"

namespace {

/* how far a sighting of a tick may be from whole seconds after an earlier one
   and still count as late, and over how many seconds ticks are carried */
constexpr std::int64_t TICK_MATCH_NS = 50 * HOST_NS_PER_MS;
constexpr std::int64_t TICK_CARRY_SECONDS = 10;

struct host_protocol {
    bool set_at_tick;
    bool plain_setting;
    bool time_read; /* TIME READ */
    int read_second;
    bool tick_sighted; /* TICK SIGHTED */
    std::int64_t tick_ns;
    bool set_at_moment; /* SET AT MOMENT */
    rtc_time set_to;
    std::int64_t set_ns;
    bool priority_held; /* PRIORITY HELD */
};

host_protocol protocol;

void give_back_priority() {
    if (!protocol.priority_held) return;
    protocol.priority_held = false;
    host_restore_priority();
}

// A tick is seen late, by however long the interrupt or the read took to
// reach this process. Ticks come whole seconds apart, so an earlier sighting
// carried forward by whole seconds bounds the latest tick too, and the
// earlier bound of the two is kept. A sighting that is not whole seconds
// after the last, within TICK_MATCH_NS, starts afresh.
void tick_sighted(std::int64_t seen_ns) {
    std::int64_t tick_ns = seen_ns;
    if (protocol.tick_sighted && !protocol.plain_setting) {
        std::int64_t elapsed_ns = seen_ns - protocol.tick_ns;
        std::int64_t seconds = (elapsed_ns + HOST_NS_PER_SECOND / 2) / HOST_NS_PER_SECOND;
        std::int64_t carried_ns = protocol.tick_ns + seconds * HOST_NS_PER_SECOND;
        std::int64_t mismatch_ns = seen_ns - carried_ns;
        bool matches = seconds >= 1 && seconds <= TICK_CARRY_SECONDS && mismatch_ns > -TICK_MATCH_NS &&
                       mismatch_ns < TICK_MATCH_NS;
        if (matches && carried_ns < seen_ns) tick_ns = carried_ns;
    }
    protocol.tick_sighted = true;
    protocol.tick_ns = tick_ns;
}

int wait_for_tick(rtc_time* reading) {
    host_sighting sighting = {};
    int outcome = host_wait_for_tick(protocol.read_second, reading, &sighting);
    if (sighting.seen) tick_sighted(sighting.seen_ns);
    return outcome;
}

// The RTC's time for a 02h. A tick of the RTC that a reading of this timer
// tick misses is seen, as late as it would be, by the request after it.
int time_for_request(rtc_time* reading) {
    if (!protocol.time_read && host_rtc_read_this_tick(reading)) return MACHINE_OK;
    bool unchanged = false;
    if (protocol.time_read && host_unchanged_since_reading(&unchanged) != MACHINE_OK) return MACHINE_FAILED;
    if (unchanged) return wait_for_tick(reading);
    if (host_rtc_read(reading) != MACHINE_OK) return MACHINE_FAILED;
    if (!protocol.time_read) return MACHINE_OK;
    if (reading->tm_sec == protocol.read_second) return wait_for_tick(reading);
    tick_sighted(host_monotonic_ns());
    return MACHINE_OK;
}

int answer_time(register_block* block) {
    rtc_time reading;
    if (time_for_request(&reading) != MACHINE_OK) return MACHINE_FAILED;
    protocol.read_second = reading.tm_sec;
    host_put_time(block, &reading);
    return MACHINE_OK;
}

int answer_date(register_block* block) {
    rtc_time reading;
    if (!host_rtc_date_known(&reading) && host_rtc_read(&reading) != MACHINE_OK) return MACHINE_FAILED;
    host_put_date(block, &reading);
    return MACHINE_OK;
}

// The reading that gives the fields the setting keeps is made before the
// wait for the setting moment: made at or after the tick, it holds until the
// next one. The date a setting of the time keeps is known without it away
// from midnight.
int set_rtc(std::uint8_t service, const register_block* block) {
    rtc_time setting;
    if ((service != SET_RTC_TIME || !host_rtc_date_known(&setting)) && host_rtc_read(&setting) != MACHINE_OK) {
        return MACHINE_FAILED;
    }
    if (host_updates_off() != MACHINE_OK) return MACHINE_FAILED;
    host_take_setting(service, block, &setting);
    bool sighted = protocol.tick_sighted;
    protocol.tick_sighted = false;
    protocol.set_at_moment = false;
    if (protocol.set_at_tick || !sighted) return host_rtc_write(&setting);
    host_moment_setting made = {};
    int outcome = host_set_at_moment(&setting, protocol.tick_ns, protocol.plain_setting, &made);
    protocol.set_at_moment = outcome == MACHINE_OK;
    protocol.set_to = setting;
    protocol.set_ns = made.restart_ns;
    if (made.priority_taken) protocol.priority_held = true;
    return outcome;
}

// Whether a 2Dh gives the time the RTC was set to at its setting moment, with
// the half second it stood at then: the RTC has run on since by the time the
// request arrives (a millisecond or so).
bool follows_setting(const register_block* block, std::int64_t now_ns) {
    return low_byte(block->dx) == HOST_SETTING_DELAY_NS / HOST_NS_PER_HUNDREDTH &&
           high_byte(block->cx) == protocol.set_to.tm_hour && low_byte(block->cx) == protocol.set_to.tm_min &&
           high_byte(block->dx) == protocol.set_to.tm_sec && now_ns - protocol.set_ns < HOST_SETTING_DELAY_NS;
}

int set_system_clock(std::uint8_t service, const register_block* block) {
    timespec setting = {};
    if (host_system_clock_setting(service, block, &setting) != MACHINE_OK) return MACHINE_FAILED;
    std::int64_t run_on_ns = 0;
    if (service == SET_DOS_TIME && protocol.set_at_moment) {
        std::int64_t now_ns = host_monotonic_ns();
        if (follows_setting(block, now_ns)) run_on_ns = now_ns - protocol.set_ns;
    }
    return host_set_system_clock(&setting, run_on_ns);
}

int rtc_request(std::uint8_t service, register_block* block) {
    if (!is_rtc_reading(service) && !is_rtc_setting(service)) return host_refuse(BIOS_TIME_INTERRUPT, service);
    if (host_rtc_open() != MACHINE_OK) return MACHINE_FAILED;
    if (service == READ_RTC_TIME) return answer_time(block);
    if (service == READ_RTC_DATE) return answer_date(block);
    return set_rtc(service, block);
}

int answer(std::uint8_t interrupt_number, register_block* block) {
    std::uint8_t service = request_service(block);
    if (interrupt_number == BIOS_TIME_INTERRUPT) {
        int outcome = rtc_request(service, block);
        protocol.time_read = outcome == MACHINE_OK && service == READ_RTC_TIME;
        return outcome;
    }
    protocol.time_read = false;
    if (interrupt_number == DOS_INTERRUPT && is_dos_setting(service)) return set_system_clock(service, block);
    return host_refuse(interrupt_number, service);
}

}  // namespace

void host_protocol_start(bool set_at_tick, bool plain_setting) {
    protocol = {};
    protocol.set_at_tick = set_at_tick;
    protocol.plain_setting = plain_setting;
}

int host_protocol_request(std::uint8_t interrupt_number, register_block* block) {
    bool held = protocol.priority_held;
    bool system_clock = interrupt_number == DOS_INTERRUPT && is_dos_setting(request_service(block));
    if (held && !system_clock) give_back_priority();
    int outcome = answer(interrupt_number, block);
    if (held) give_back_priority();
    return outcome;
}

void host_protocol_finish() { give_back_priority(); }
