// What a setting at the setting moment planned and met, for the benchmark:
// with SKEWADJ_HOST_TRACE=PATH the backend appends one line per setting to
// PATH when the run finishes, after both clocks are set, so that the writing
// delays neither (a symbolic link at PATH is not followed). A setting whose
// real-time priority was refused is preceded by a line saying why
// (host_priority_refusal.h). All instants are
// CLOCK_MONOTONIC in nanoseconds.
#pragma once

#include <cstdint>

struct host_setting_record {
    std::int64_t tick_ns;       /* the sighting of the tick the moment counts from */
    std::int64_t after_ns;      /* the tick lay after this (tick_ns where nothing earlier is known) */
    std::int64_t placed_ns;     /* where the system clock's copy puts the tick (tick_ns: the sighting) */
    std::int64_t moment_ns;     /* when the chip's kind wants the write */
    std::int64_t late_ns;       /* how late the approach's sleeps woke, their median */
    std::int64_t read_cost_ns;  /* the cheapest reading of the RTC (plain: the one at the tick) */
    std::int64_t allowance_ns;  /* how much earlier than the moment the last sleep ended */
    std::int64_t woke_ns;       /* the arrival at that instant, the setting's start */
    std::int64_t set_ns;        /* the setting's return */
    bool raised;                /* the last sleep was at real-time priority */
    bool locked;
    int priority_refusal;       /* the system's error number where the priority was refused, else 0 */
    const char* chip;           /* the chip's kind after the boundary that followed (null: not judged) */
    const char* verdict;        /* how that boundary bore the kind out (rtc_chip.h) */
    std::int64_t error_ns;      /* the RTC's stand against where it was owed, at that boundary */
};

// Whether SKEWADJ_HOST_TRACE names a file: only then is the end of the last
// sleep read, a system call between it and the setting.
bool host_trace_wanted();

// Keeps *record for host_write_trace; settings beyond the few a run makes
// are not kept.
void host_keep_setting(const host_setting_record* record);

// Adds to the last setting kept how the boundary after it judged the chip.
void host_trace_judged(const char* chip, const char* verdict, std::int64_t error_ns);

// Adds to the last setting kept the bracket its tick was found in and where
// the tick was placed within it.
void host_trace_placed(std::int64_t after_ns, std::int64_t placed_ns);

// Appends the kept settings to the file SKEWADJ_HOST_TRACE names, if any,
// and forgets them. A file that cannot be written is passed over: the trace
// serves the benchmark and never fails a run.
void host_write_trace();
