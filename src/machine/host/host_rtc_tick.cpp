#include "machine/host/host_rtc_tick.h"

#include "machine/host/host_approach.h"
#include "machine/host/host_failure.h"
#include "machine/host/host_rtc_device.h"
#include "machine/host/host_tick_schedule.h"
#include "machine/host/host_units.h"
#include "machine/host/host_update_wait.h"
#include "machine/machine_ops.h"

namespace {

constexpr const char* WAIT_FAILED = "Cannot wait for the update interrupt of real-time clock";

struct host_tick_watch {
    bool poll_forced;
    bool no_interrupt; /* the device refused the update interrupt */
    host_updates updates;
    std::int64_t read_cost_ns; /* how long the reading at the last tick took */
    bool closely;              /* the chip restarts its second at a setting */
    bool slow_readings;        /* the last reading took longer than HOST_TICK_SLOW_READING_NS */
    std::int64_t cheapest_ns;  /* the quickest reading while watching, -1: none yet */
    host_tick_bracket bracket; /* the last tick found by reading */
    int bracket_settings;      /* the RTC's settings in this run when it was found */
};

host_tick_watch watch;

int wait_failed(int error_number) { return host_fail(WAIT_FAILED, host_rtc_path(), error_number); }

bool watched_closely() { return watch.closely || watch.slow_readings; }

// One reading of a watch for the tick, when the schedule has it due: *asked_ns
// and *answered_ns bound it. Returns MACHINE_OK or MACHINE_FAILED.
int read_when_due(std::int64_t last_ns, std::int64_t give_up, rtc_time* reading, std::int64_t* asked_ns,
                  std::int64_t* answered_ns) {
    std::int64_t now_ns = host_monotonic_ns();
    std::int64_t due_ns = host_tick_next_reading_ns(&watch.bracket, watched_closely(), last_ns, now_ns);
    if (due_ns > now_ns) host_sleep_until(due_ns < give_up ? due_ns : give_up);
    *asked_ns = host_monotonic_ns();
    if (host_rtc_read(reading) != MACHINE_OK) return MACHINE_FAILED;
    *answered_ns = host_monotonic_ns();
    std::int64_t took_ns = *answered_ns - *asked_ns;
    watch.slow_readings = took_ns > HOST_TICK_SLOW_READING_NS;
    if (watch.cheapest_ns < 0 || took_ns < watch.cheapest_ns) watch.cheapest_ns = took_ns;
    return MACHINE_OK;
}

// A tick seen in *seen, joined to the ones this watch saw before (*found):
// whether it is given, placeable or the watch's tries spent.
bool tick_given(const host_tick_bracket* seen, host_tick_bracket* found, int* tries, host_sighting* sighting) {
    host_tick_bracket earlier = *found;
    host_tick_bracket_join(&earlier, seen, found);
    watch.bracket = *found;
    watch.bracket_settings = host_rtc_settings();
    bool placeable = host_tick_bracket_placeable(found, watched_closely(), watch.cheapest_ns);
    if (!placeable && ++*tries <= HOST_TICK_PLACING_TRIES) return false;
    sighting->seen = true;
    sighting->seen_ns = found->by_ns;
    sighting->after_ns = found->known ? found->after_ns : found->by_ns;
    return true;
}

// Reads the clock, at the times host_tick_schedule.h gives, until its
// seconds leave last_second, and on, a tick or a few more, while the
// readings bracket it too widely to place (the process held off between
// them), each bracket narrowed by the ones before. A setting of a chip that
// restarts its second moves its ticks: a bracket from before it is not used.
int poll_for_tick(int last_second, std::int64_t last_asked_ns, rtc_time* reading, host_sighting* sighting) {
    if (watch.closely && watch.bracket_settings != host_rtc_settings()) watch.bracket.known = false;
    std::int64_t started_ns = host_monotonic_ns();
    std::int64_t give_up = started_ns + HOST_TICK_WAIT_MS * HOST_NS_PER_MS;
    std::int64_t last_ns = -1;             /* the latest reading of this watch */
    std::int64_t after_ns = last_asked_ns; /* the latest reading that showed last_second */
    host_tick_bracket found = {};
    int tries = 0;
    sighting->reading_asked_ns = last_asked_ns;
    while (reading->tm_sec == last_second && host_monotonic_ns() < give_up) {
        std::int64_t asked_ns = 0;
        std::int64_t answered_ns = 0;
        if (read_when_due(last_ns, give_up, reading, &asked_ns, &answered_ns) != MACHINE_OK) return MACHINE_FAILED;
        sighting->reading_asked_ns = asked_ns;
        last_ns = asked_ns;
        if (reading->tm_sec == last_second) {
            after_ns = asked_ns;
            bool missed = host_tick_bracket_missed(&watch.bracket, watched_closely(), started_ns, asked_ns);
            if (missed) watch.bracket.known = false;
            continue;
        }
        host_tick_bracket seen = {after_ns >= 0, after_ns, answered_ns};
        if (tick_given(&seen, &found, &tries, sighting)) return MACHINE_OK;
        last_second = reading->tm_sec;
        after_ns = asked_ns;
        give_up = answered_ns + HOST_TICK_WAIT_MS * HOST_NS_PER_MS;
    }
    return MACHINE_OK;
}

}  // namespace

void host_tick_start(bool poll_forced) {
    watch = {};
    watch.poll_forced = poll_forced;
    watch.closely = true;
    watch.cheapest_ns = -1;
}

void host_tick_poll_from_now() { watch.poll_forced = true; }

void host_tick_closely(bool closely) { watch.closely = closely; }

// The reading's cost is counted from the interrupt's arrival, which the
// reading follows at once.
int host_wait_for_tick(int last_second, std::int64_t last_asked_ns, rtc_time* reading, host_sighting* sighting) {
    *sighting = {};
    if (watch.poll_forced || watch.no_interrupt) return poll_for_tick(last_second, last_asked_ns, reading, sighting);
    int error_number = 0;
    std::int64_t arrival_ns = 0;
    int outcome =
        host_wait_for_update(host_rtc_descriptor(), &watch.updates, HOST_TICK_WAIT_MS, &arrival_ns, &error_number);
    if (outcome == HOST_WAIT_FAILED) return wait_failed(error_number);
    if (outcome == HOST_WAIT_NO_INTERRUPT) {
        watch.no_interrupt = true;
        return poll_for_tick(last_second, last_asked_ns, reading, sighting);
    }
    if (outcome != HOST_WAIT_TICK) {
        sighting->reading_asked_ns = host_monotonic_ns();
        return host_rtc_read(reading);
    }
    sighting->seen = true;
    sighting->seen_ns = arrival_ns;
    sighting->after_ns = arrival_ns;
    sighting->by_interrupt = true;
    sighting->reading_asked_ns = arrival_ns;
    int read = host_rtc_read(reading);
    watch.read_cost_ns = host_monotonic_ns() - arrival_ns;
    return read;
}

int host_unchanged_since_reading(bool* unchanged) {
    *unchanged = false;
    if (!watch.updates.on || watch.poll_forced) return MACHINE_OK;
    int error_number = 0;
    int waiting = host_update_waiting(host_rtc_descriptor(), &watch.updates, &error_number);
    if (waiting < 0) return wait_failed(error_number);
    *unchanged = waiting == 0;
    return MACHINE_OK;
}

int host_await_update() {
    if (watch.poll_forced || watch.no_interrupt) return MACHINE_OK;
    int error_number = 0;
    std::int64_t arrival_ns = 0;
    int outcome =
        host_wait_for_update(host_rtc_descriptor(), &watch.updates, HOST_TICK_WAIT_MS, &arrival_ns, &error_number);
    if (outcome == HOST_WAIT_FAILED) return wait_failed(error_number);
    if (outcome == HOST_WAIT_NO_INTERRUPT) watch.no_interrupt = true;
    return MACHINE_OK;
}

// Kernels before 5.4 keep the update timer counting from the time the RTC
// held before a setting (a step back starves it, one forward fires it at
// once), so the interrupt is off for the setting.
int host_updates_off() {
    int error_number = 0;
    if (host_stop_updates(host_rtc_descriptor(), &watch.updates, &error_number) != 0) return wait_failed(error_number);
    return MACHINE_OK;
}

bool host_tick_try_updates() {
    int error_number = 0;
    int outcome = host_start_updates(host_rtc_descriptor(), &watch.updates, &error_number);
    if (outcome == HOST_WAIT_NO_INTERRUPT) watch.no_interrupt = true;
    return outcome == 0;
}

bool host_tick_update_came(std::int64_t* arrival_ns) {
    int error_number = 0;
    return host_take_waiting_update(host_rtc_descriptor(), &watch.updates, arrival_ns, &error_number) == 1;
}

bool host_tick_update_awaited(std::int64_t* arrival_ns) {
    int error_number = 0;
    return host_wait_for_update(host_rtc_descriptor(), &watch.updates, HOST_TICK_WAIT_MS, arrival_ns, &error_number) ==
           HOST_WAIT_TICK;
}

bool host_tick_placeable(std::int64_t after_ns, std::int64_t by_ns, std::int64_t reading_ns) {
    bool watched = watch.cheapest_ns >= 0 && watch.cheapest_ns < reading_ns;
    std::int64_t cheapest_ns = watched ? watch.cheapest_ns : reading_ns;
    host_tick_bracket bracket = {after_ns >= 0, after_ns, by_ns};
    return host_tick_bracket_placeable(&bracket, watch.closely || watch.slow_readings, cheapest_ns);
}

std::int64_t host_tick_read_cost_ns() { return watch.read_cost_ns; }

void host_tick_device_closed() { watch.updates = {}; }
