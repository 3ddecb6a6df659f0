#include "machine/sim/sim_chip.h"

#include <cstring>
#include <string>

#include "machine/chip/rtc_chip_file.h"
#include "machine/sim/sim_calendar.h"

namespace {

constexpr const char* DEVICE = "sim";
constexpr std::int64_t MS_PER_SECOND = 1000;
/* how far on the boundary after a setting is looked for */
constexpr std::int64_t LONGEST_LOOK_MS = 2000;
/* how long after a setting a 2Dh of its time is still its copy */
constexpr std::int64_t COPY_WITHIN_MS = 2000;
/* how far short the injected fault rtc-count takes a count */
constexpr std::int64_t COUNT_SHORT_MS = 7000;

struct sim_chip_run {
    bool told;
    std::string path;
    rtc_chip_book book;
    rtc_chip_learned device;
    bool changed;
    bool reading;     /* the request before was a 02h */
    int read_second;
    bool tick_sighted;
    std::int64_t tick_ms;
    bool set;
    std::int64_t set_to_ms;
    std::int64_t set_ms;
};

sim_chip_run run;

std::int64_t ns_of(std::int64_t ms) { return ms * RTC_CHIP_NS_PER_MS; }

// The chip's answer to a write of value_ms (whole seconds) at true time at;
// the fault rtc-count spends itself on the write it shortens.
void write_chip(sim_state* state, std::int64_t at, std::int64_t value_ms) {
    if (state->fail == SIM_FAIL_RTC_COUNT) {
        value_ms -= COUNT_SHORT_MS;
        state->fail = SIM_FAIL_NONE;
    }
    std::int64_t part_ms = 0;
    if (state->chip == RTC_CHIP_PC) part_ms = MS_PER_SECOND / 2;
    if (state->chip == RTC_CHIP_KEEP) part_ms = sim_floor_mod(sim_clock_ms(&state->rtc, at), MS_PER_SECOND);
    sim_clock_set(&state->rtc, at, value_ms + part_ms, 0);
}

// The first true millisecond after at whose RTC second differs from at's.
std::int64_t next_boundary(const sim_state* state, std::int64_t at) {
    std::int64_t second = sim_floor_div(sim_clock_ms(&state->rtc, at), MS_PER_SECOND);
    for (std::int64_t later = at + 1; later <= at + LONGEST_LOOK_MS; ++later) {
        if (sim_floor_div(sim_clock_ms(&state->rtc, later), MS_PER_SECOND) != second) return later;
    }
    return -1;
}

// Sets as the kind learned wants and judges the kind by the boundary after;
// where the setting stands off, gives the time asked and the tick for its
// making again and returns true.
bool set_for_kind(sim_state* state, std::int64_t* asked_ms, std::int64_t* tick_ms) {
    std::int64_t asked = *asked_ms;
    std::int64_t tick = *tick_ms;
    rtc_chip_plan plan = rtc_chip_plan_for(run.device.kind);
    std::int64_t write_ms = tick + plan.delay_ns / RTC_CHIP_NS_PER_MS;
    if (write_ms < state->true_ms) write_ms = state->true_ms;
    state->true_ms = write_ms;
    write_chip(state, write_ms, asked + plan.seconds_added * MS_PER_SECOND);
    std::int64_t boundary_ms = next_boundary(state, write_ms);
    if (boundary_ms < 0) return false;
    /* instants from the tick, whose milliseconds since the calendar's start
       would not hold as nanoseconds */
    rtc_chip_observation seen = {0, sim_floor_div(asked, MS_PER_SECOND), ns_of(write_ms - tick),
                                 ns_of(boundary_ms - tick),
                                 sim_floor_div(sim_clock_ms(&state->rtc, boundary_ms), MS_PER_SECOND)};
    rtc_chip_kind before = run.device.kind;
    rtc_chip_verdict verdict = rtc_chip_judge(&seen, &run.device.kind, &run.device.evidence);
    if (run.device.kind != before) std::memcpy(run.device.date, sim_time_text(write_ms).c_str(), RTC_CHIP_DATE_SIZE - 1);
    run.changed = true;
    state->true_ms = boundary_ms;
    std::int64_t error_ns = rtc_chip_error_ns(&seen);
    bool known = verdict == RTC_CHIP_CONFIRMED || verdict == RTC_CHIP_COUNT_OFF || verdict == RTC_CHIP_LEARNED ||
                 verdict == RTC_CHIP_RELEARNED;
    bool off = !rtc_chip_within_tolerance(error_ns);
    if (!known || !off) return false;
    std::int64_t delay_ms = rtc_chip_plan_for(run.device.kind).delay_ns / RTC_CHIP_NS_PER_MS;
    std::int64_t seconds = (boundary_ms + 1 - delay_ms - tick) / MS_PER_SECOND + 1;
    *asked_ms = asked + seconds * MS_PER_SECOND;
    *tick_ms = tick + seconds * MS_PER_SECOND;
    return true;
}

}  // namespace

void sim_chip_start() {
    run = {};
    run.device.kind = RTC_CHIP_UNKNOWN;
    std::memcpy(run.device.date, "0001-01-01", RTC_CHIP_DATE_SIZE);
}

void sim_chip_keep_at(const char* path) {
    run.told = true;
    run.path = path;
    rtc_chip_read_file(path, &run.book);
    const rtc_chip_learned* found = rtc_chip_find(&run.book, DEVICE, false);
    if (found != nullptr) run.device = *found;
}

void sim_chip_read(int second, std::int64_t now) {
    if (run.reading && second != run.read_second) {
        run.tick_sighted = true;
        run.tick_ms = now;
    }
    run.reading = true;
    run.read_second = second;
}

void sim_chip_other() { run.reading = false; }

void sim_chip_set(sim_state* state, std::int64_t asked_ms) {
    std::int64_t now = state->true_ms;
    run.set = true;
    run.set_to_ms = sim_floor_mod(asked_ms, SIM_MS_PER_DAY);
    if (!run.tick_sighted) {
        write_chip(state, now, asked_ms);
        run.set_ms = now;
    } else {
        std::int64_t tick_ms = run.tick_ms;
        /* made again once at most, where the boundary shows it off */
        if (set_for_kind(state, &asked_ms, &tick_ms)) set_for_kind(state, &asked_ms, &tick_ms);
        run.set_ms = state->true_ms;
    }
    run.tick_sighted = false;
}

bool sim_chip_copy(int hour, int minute, int second, std::int64_t now) {
    std::int64_t of_day_ms = ((hour * 60LL + minute) * 60 + second) * MS_PER_SECOND;
    return run.set && of_day_ms == run.set_to_ms && now - run.set_ms < COPY_WITHIN_MS;
}

void sim_chip_finish() {
    if (!run.told || !run.changed) return;
    run.changed = false;
    rtc_chip_learned* entry = rtc_chip_find(&run.book, DEVICE, true);
    if (entry == nullptr) return;
    *entry = run.device;
    std::memcpy(entry->device, DEVICE, std::strlen(DEVICE) + 1);
    static_cast<void>(rtc_chip_write_file(run.path.c_str(), &run.book));
}
