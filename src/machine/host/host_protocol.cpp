// The setting of the RTC as a protocol over a run's requests. When the RTC
// is set depends on the 02h read before it and on the kind of its chip
// (machine/chip/rtc_chip.h), the priority taken for that setting is carried
// into the 2Dh after it, and the boundary after the setting judges the
// kind: what one request leaves for the next is this file's record
// (host_protocol) and no one else's, five marks:
//
//   TIME READ(s)   the request before was a 02h, answered with second s
//   TICK SIGHTED   a tick of the RTC was seen since its last setting; tick_ns
//                  bounds it
//   SET AT MOMENT  the RTC was last set at its moment to the time asked,
//                  set_to; at set_ns it stood ahead_ns past set_to's whole
//                  seconds (half a second for the PC's chip)
//   UNCHECKED      that setting's next boundary has not been looked for yet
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
//                                 reading is the sighting where it and
//                                 the one before bracket the tick
//                                 narrowly, else the next tick is
//                                 waited for
//   03h      TICK SIGHTED         sets the RTC where the chip's kind   SET AT MOMENT,
//                                 wants it after tick_ns (the PC's:    UNCHECKED,
//                                 0.5 s; restart: 1 s, a second        PRIORITY HELD
//                                 more; keep: 0.5 s, plainly), the
//                                 priority taken 60 ms before
//            not TICK SIGHTED     sets the RTC at once                 -
//   04h                           reads the date, or knows it from     -
//                                 the latest reading away from midnight
//   05h      as 03h
//   2Dh      SET AT MOMENT, and   the setting's copy: sets the system  -
//            set_to's time        clock to where the RTC stands now,
//            within 2 s of it     set_to and ahead_ns on by the time
//                                 since set_ns (the hundredths asked
//                                 are the PC's half second)
//            otherwise            sets the system clock as asked       -
//   2Bh                           sets the system clock's date         -
//
// UNCHECKED is taken up by the next RTC request, or at the end of the run:
// the next boundary is looked for by reading the RTC where the kind puts
// it, and judges the kind (host_chip.h); a setting the boundary shows to
// stand off where it was owed is made again, once, by the kind now known,
// at a tick carried on from tick_ns.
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
// seen late, never early), tick_after_ns before it by no more than the
// readings that found it explain (host_tick_bracket_placeable), and a
// priority is never held beyond the request after the setting that took it.
#include "machine/host/host_protocol.h"

#include <linux/rtc.h>

#include "machine/chip/rtc_chip.h"
#include "machine/clock_requests.h"
#include "machine/host/host_approach.h"
#include "machine/host/host_chip.h"
#include "machine/host/host_failure.h"
#include "machine/host/host_priority.h"
#include "machine/host/host_rtc_device.h"
#include "machine/host/host_rtc_registers.h"
#include "machine/host/host_rtc_tick.h"
#include "machine/host/host_setting_moment.h"
#include "machine/host/host_setting_trace.h"
#include "machine/host/host_system_clock.h"
#include "machine/host/host_tick_schedule.h"
#include "machine/host/host_units.h"
#include "machine/host/host_update_wait.h"
#include "machine/host/host_utc_calendar.h"
#include "machine/machine_ops.h"

namespace {

/* how far a sighting of a tick may be from whole seconds after an earlier one
   and still count as late, and over how many seconds ticks are carried */
constexpr std::int64_t TICK_MATCH_NS = 50 * HOST_NS_PER_MS;
constexpr std::int64_t TICK_CARRY_SECONDS = 10;
/* how long after a setting a 2Dh of its time is still its copy */
constexpr std::int64_t COPY_WITHIN_NS = 2 * HOST_NS_PER_SECOND;
/* how soon after now a setting made again may be planned: the priority's lead
   and the approach's samples before it */
constexpr std::int64_t AGAIN_LEAD_NS = 100 * HOST_NS_PER_MS;

struct host_protocol {
    bool set_at_tick;
    bool plain_setting;
    bool time_read; /* TIME READ */
    int read_second;
    std::int64_t read_asked_ns; /* when the reading that showed read_second was asked for, -1: not known */
    bool tick_sighted; /* TICK SIGHTED */
    std::int64_t tick_ns;
    std::int64_t tick_after_ns; /* the tick lay after this, at or before tick_ns */
    bool tick_by_interrupt;
    bool set_at_moment; /* SET AT MOMENT */
    rtc_time set_to;
    std::int64_t set_ns;
    std::int64_t ahead_ns;
    bool unchecked; /* UNCHECKED */
    rtc_chip_kind planned;
    rtc_chip_observation seen;
    bool seen_by_interrupt;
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
// after the last, within TICK_MATCH_NS, starts afresh. A tick found by
// reading lay after after_ns too (the start of the last reading of the old
// second), and the later of such bounds is kept beside it.
void tick_sighted(std::int64_t seen_ns, std::int64_t after_ns, bool by_interrupt) {
    std::int64_t tick_ns = seen_ns;
    std::int64_t earliest_ns = after_ns < seen_ns ? after_ns : seen_ns;
    if (protocol.tick_sighted && !protocol.plain_setting) {
        std::int64_t elapsed_ns = seen_ns - protocol.tick_ns;
        std::int64_t seconds = (elapsed_ns + HOST_NS_PER_SECOND / 2) / HOST_NS_PER_SECOND;
        std::int64_t carried_ns = protocol.tick_ns + seconds * HOST_NS_PER_SECOND;
        std::int64_t mismatch_ns = seen_ns - carried_ns;
        bool matches = seconds >= 1 && seconds <= TICK_CARRY_SECONDS && mismatch_ns > -TICK_MATCH_NS &&
                       mismatch_ns < TICK_MATCH_NS;
        if (matches && carried_ns < seen_ns) tick_ns = carried_ns;
        std::int64_t carried_after_ns = protocol.tick_after_ns + seconds * HOST_NS_PER_SECOND;
        if (matches && carried_after_ns > earliest_ns) earliest_ns = carried_after_ns;
    }
    protocol.tick_sighted = true;
    protocol.tick_ns = tick_ns;
    protocol.tick_after_ns = earliest_ns < tick_ns ? earliest_ns : tick_ns;
    protocol.tick_by_interrupt = by_interrupt;
}

int wait_for_tick(rtc_time* reading) {
    host_sighting sighting = {};
    int outcome = host_wait_for_tick(protocol.read_second, protocol.read_asked_ns, reading, &sighting);
    protocol.read_asked_ns = sighting.reading_asked_ns;
    if (sighting.seen) tick_sighted(sighting.seen_ns, sighting.after_ns, sighting.by_interrupt);
    return outcome;
}

// The RTC's time for a 02h. A tick of the RTC that a reading of this timer
// tick misses is seen, as late as it would be, by the request after it. A
// tick that fell between this request's reading and the one before is
// sighted where the two bracket it narrowly; where this process was held
// off between them, the next tick is waited for instead.
int time_for_request(rtc_time* reading) {
    if (!protocol.time_read && host_rtc_read_this_tick(reading)) {
        protocol.read_asked_ns = -1;
        return MACHINE_OK;
    }
    bool unchanged = false;
    if (protocol.time_read && host_unchanged_since_reading(&unchanged) != MACHINE_OK) return MACHINE_FAILED;
    if (unchanged) return wait_for_tick(reading);
    std::int64_t before_ns = protocol.read_asked_ns;
    std::int64_t asked_ns = host_monotonic_ns();
    if (host_rtc_read(reading) != MACHINE_OK) return MACHINE_FAILED;
    protocol.read_asked_ns = asked_ns;
    if (!protocol.time_read) return MACHINE_OK;
    if (reading->tm_sec == protocol.read_second) return wait_for_tick(reading);
    std::int64_t seen_ns = host_monotonic_ns();
    if (!host_tick_placeable(before_ns, seen_ns, seen_ns - asked_ns)) {
        protocol.read_second = reading->tm_sec;
        return wait_for_tick(reading);
    }
    tick_sighted(seen_ns, before_ns, false);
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

// The reading as seconds of its own timescale, counted as UTC whatever the
// RTC keeps: the setting only moves it by whole seconds.
bool seconds_of(const rtc_time* held, std::int64_t* seconds) {
    time_t counted = host_rtc_seconds(held, false);
    if (counted == -1) return false;
    *seconds = counted;
    return true;
}

bool time_of(std::int64_t seconds, rtc_time* held) {
    tm broken = {};
    if (!host_utc_broken_down(static_cast<time_t>(seconds), &broken)) return false;
    *held = {};
    held->tm_year = broken.tm_year;
    held->tm_mon = broken.tm_mon;
    held->tm_mday = broken.tm_mday;
    held->tm_hour = broken.tm_hour;
    held->tm_min = broken.tm_min;
    held->tm_sec = broken.tm_sec;
    held->tm_wday = broken.tm_wday;
    held->tm_yday = broken.tm_yday;
    return true;
}

// Sets the RTC to the time asked for the tick at tick_ns as the chip's kind
// wants it: at its moment, with the seconds its plan adds. Where the write
// leaves the phase as it was, the system clock's copy runs on from the tick,
// placed midway between after_ns and tick_ns: a reading of a slow bus (an
// I2C chip's, 8-19 ms) holds the second it shows from early in the transfer,
// and the end of the transfer would put the system clock behind by most of
// it.
int set_for_kind(const rtc_time* asked, std::int64_t tick_ns, std::int64_t after_ns, bool by_interrupt,
                 rtc_chip_kind kind) {
    rtc_chip_plan plan = rtc_chip_plan_for(kind);
    std::int64_t asked_s = 0;
    rtc_time written = *asked;
    if (!seconds_of(asked, &asked_s) || !time_of(asked_s + plan.seconds_added, &written)) return host_rtc_write(asked);
    host_moment_setting made = {};
    bool plain = protocol.plain_setting || !plan.restarts;
    int outcome = host_set_at_moment(&written, tick_ns, tick_ns + plan.delay_ns, plain, &made);
    protocol.set_at_moment = outcome == MACHINE_OK;
    protocol.set_to = *asked;
    protocol.set_ns = made.restart_ns;
    bool restarted = kind == RTC_CHIP_PC || kind == RTC_CHIP_RESTART;
    std::int64_t placed_ns = after_ns < tick_ns ? tick_ns - (tick_ns - after_ns) / 2 : tick_ns;
    protocol.ahead_ns = restarted ? plan.delay_ns : made.restart_ns - placed_ns;
    host_trace_placed(after_ns, restarted ? tick_ns : placed_ns);
    if (made.priority_taken) protocol.priority_held = true;
    protocol.unchecked = outcome == MACHINE_OK;
    protocol.planned = kind;
    protocol.seen = {tick_ns, asked_s, made.restart_ns, 0, 0};
    protocol.seen_by_interrupt = by_interrupt;
    return outcome;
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
    protocol.unchecked = false;
    if (protocol.set_at_tick || !sighted) return host_rtc_write(&setting);
    return set_for_kind(&setting, protocol.tick_ns, protocol.tick_after_ns, protocol.tick_by_interrupt,
                        host_chip_kind());
}

// The first boundary the kind the setting was planned for puts after the
// write; a chip not known puts it half a second after it at the earliest.
std::int64_t first_boundary_ns(rtc_chip_kind kind, const rtc_chip_observation* seen) {
    if (kind == RTC_CHIP_RESTART) return seen->write_ns + HOST_NS_PER_SECOND;
    if (kind == RTC_CHIP_KEEP) {
        return seen->tick_ns + ((seen->write_ns - seen->tick_ns) / HOST_NS_PER_SECOND + 1) * HOST_NS_PER_SECOND;
    }
    return seen->write_ns + HOST_NS_PER_SECOND / 2;
}

// The update interrupt's reports while a boundary is watched for: whether
// the interrupt is on to be tried, and the first report's arrival.
struct update_trial {
    bool listening;
    bool came;
    std::int64_t arrival_ns;
};

void listen(update_trial* trial) {
    if (trial->listening && !trial->came) trial->came = host_tick_update_came(&trial->arrival_ns);
}

// Reads the RTC from from_ns on until its second turns, closely only near
// expected_ns and for a chip whose second restarts (host_tick_schedule.h):
// the boundary is placed at the start of the reading that shows it. False
// where none came within a tick's wait, or a reading failed.
bool watch_boundary(std::int64_t from_ns, std::int64_t expected_ns, bool closely, std::int64_t* boundary_ns,
                    rtc_time* reading, update_trial* trial) {
    host_sleep_until(from_ns);
    rtc_time first;
    std::int64_t last_ns = host_monotonic_ns();
    if (host_rtc_read(&first) != MACHINE_OK) return false;
    std::int64_t give_up = host_monotonic_ns() + HOST_TICK_WAIT_MS * HOST_NS_PER_MS;
    for (;;) {
        listen(trial);
        std::int64_t now_ns = host_monotonic_ns();
        std::int64_t due_ns = host_tick_paced_reading_ns(expected_ns, closely, last_ns, now_ns);
        if (due_ns > now_ns) host_sleep_until(due_ns);
        std::int64_t asked_ns = due_ns > now_ns ? host_monotonic_ns() : now_ns;
        if (host_rtc_read(reading) != MACHINE_OK) return false;
        if (reading->tm_sec != first.tm_sec) {
            *boundary_ns = asked_ns;
            return true;
        }
        if (asked_ns > give_up) return false;
        last_ns = asked_ns;
    }
}

// Sets the RTC again by the kind given; the copy the 2Dh makes, where it is
// still to come, stays the setting asked.
bool set_again(const rtc_time* asked, std::int64_t tick_ns, rtc_chip_kind kind) {
    bool held = protocol.set_at_moment;
    rtc_time set_to = protocol.set_to;
    std::int64_t set_ns = protocol.set_ns;
    std::int64_t ahead_ns = protocol.ahead_ns;
    if (set_for_kind(asked, tick_ns, tick_ns, false, kind) != MACHINE_OK) return false;
    protocol.set_at_moment = held;
    protocol.set_to = set_to;
    protocol.set_ns = set_ns;
    protocol.ahead_ns = ahead_ns;
    return true;
}

// A keep chip set after a tick that was no boundary kept its phase, but a
// boundary of its own may have passed between the reading at that tick and
// the write, which the write then undid: the RTC lacks that second, and a
// boundary seen is the tick to set it by again. Returns whether it was set
// again.
bool keep_count(const rtc_chip_observation* seen) {
    std::int64_t first_ns =
        seen->boundary_ns - (seen->boundary_ns - seen->write_ns) / HOST_NS_PER_SECOND * HOST_NS_PER_SECOND;
    if (first_ns - HOST_NS_PER_SECOND <= seen->tick_ns) return false;
    rtc_time asked;
    if (!time_of(seen->boundary_s + 1, &asked)) return false;
    return set_again(&asked, seen->boundary_ns, RTC_CHIP_KEEP);
}

// The boundary after a setting judges the chip's kind; a setting that left
// the RTC off where it was owed (planned for a kind the chip is not, or its
// count taken whole seconds off) is made again by the kind now known, whole
// seconds on from its tick. again: this
// is the setting made again, which is judged but not made a third time.
// Returns whether the setting was made again.
bool judge_setting(bool again) {
    if (!protocol.unchecked) return false;
    protocol.unchecked = false;
    rtc_chip_observation seen = protocol.seen;
    rtc_time reading;
    std::int64_t expected_ns = first_boundary_ns(protocol.planned, &seen);
    update_trial trial = {};
    if (host_chip_updates_untried()) {
        trial.listening = host_tick_try_updates();
        if (!trial.listening) host_chip_updates_seen(false);
    }
    bool closely = protocol.planned != RTC_CHIP_KEEP;
    if (!watch_boundary(expected_ns - RTC_CHIP_TOLERANCE_NS, expected_ns, closely, &seen.boundary_ns, &reading,
                        &trial) ||
        !seconds_of(&reading, &seen.boundary_s)) {
        return false;
    }
    if (trial.listening) {
        if (!trial.came) trial.came = host_tick_update_awaited(&trial.arrival_ns);
        host_chip_updates_seen(trial.came && rtc_chip_same_phase(trial.arrival_ns, seen.boundary_ns));
    }
    rtc_chip_kind kind = RTC_CHIP_UNKNOWN;
    rtc_chip_verdict verdict = host_chip_judge(&seen, protocol.seen_by_interrupt, &kind);
    std::int64_t error_ns = rtc_chip_error_ns(&seen);
    host_trace_judged(rtc_chip_name(kind), rtc_chip_verdict_name(verdict), error_ns);
    if (!again && verdict == RTC_CHIP_UNEXPLAINED && kind == RTC_CHIP_KEEP) return keep_count(&seen);
    bool known = verdict == RTC_CHIP_CONFIRMED || verdict == RTC_CHIP_COUNT_OFF || verdict == RTC_CHIP_LEARNED ||
                 verdict == RTC_CHIP_RELEARNED;
    bool off = !rtc_chip_within_tolerance(error_ns);
    if (again || !known || !off) return false;
    rtc_chip_plan plan = rtc_chip_plan_for(kind);
    std::int64_t earliest_ns = host_monotonic_ns() + AGAIN_LEAD_NS - plan.delay_ns;
    std::int64_t seconds = (earliest_ns - seen.tick_ns) / HOST_NS_PER_SECOND + 1;
    rtc_time asked;
    if (!time_of(seen.asked_s + seconds, &asked)) return false;
    return set_again(&asked, seen.tick_ns + seconds * HOST_NS_PER_SECOND, kind);
}

void check_setting() {
    if (judge_setting(false)) judge_setting(true);
}

// Whether a 2Dh gives the time the RTC was set to at its setting moment: the
// setting's copy for the system clock, which the RTC has run on from since
// (a millisecond or so, or the boundary's wait after it).
bool follows_setting(const register_block* block, std::int64_t now_ns) {
    return high_byte(block->cx) == protocol.set_to.tm_hour && low_byte(block->cx) == protocol.set_to.tm_min &&
           high_byte(block->dx) == protocol.set_to.tm_sec && now_ns - protocol.set_ns < COPY_WITHIN_NS;
}

int set_system_clock(std::uint8_t service, const register_block* block) {
    timespec setting = {};
    if (host_system_clock_setting(service, block, &setting) != MACHINE_OK) return MACHINE_FAILED;
    std::int64_t run_on_ns = 0;
    if (service == SET_DOS_TIME && protocol.set_at_moment) {
        std::int64_t now_ns = host_monotonic_ns();
        if (follows_setting(block, now_ns)) {
            setting.tv_nsec = 0;
            run_on_ns = protocol.ahead_ns + now_ns - protocol.set_ns;
        }
    }
    return host_set_system_clock(&setting, run_on_ns, service == SET_DOS_DATE);
}

int rtc_request(std::uint8_t service, register_block* block) {
    if (!is_rtc_reading(service) && !is_rtc_setting(service)) return host_refuse(BIOS_TIME_INTERRUPT, service);
    if (host_rtc_open() != MACHINE_OK) return MACHINE_FAILED;
    check_setting();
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
    protocol.read_asked_ns = -1;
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

void host_protocol_finish() {
    give_back_priority();
    check_setting();
    give_back_priority();
}
