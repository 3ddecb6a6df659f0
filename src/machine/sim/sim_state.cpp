/*
 * Helpers for a simulated PC's state in memory: they check that a time is one the clocks can show,
 * translate faults to and from their names through one table, and keep the request log, which is
 * folded as it grows and turned into text one entry at a time.
 */
#include "machine/sim/sim_state.h"

#include <cstdio>
#include <cstring>

#include "machine/sim/sim_calendar.h"

namespace {

struct fault_name {
    sim_fault fault;
    const char* name;
};
constexpr fault_name fault_names[] = {
    {SIM_FAIL_NONE, "none"},
    {SIM_FAIL_RTC_READ, "rtc-read"},
    {SIM_FAIL_RTC_SET, "rtc-set"},
    {SIM_FAIL_DOS_SET, "dos-set"},
    {SIM_FAIL_RTC_COUNT, "rtc-count"},
};

}  // namespace

bool sim_state_within_calendar(const sim_state* state, std::int64_t true_ms) {
    return sim_within_calendar(true_ms) && sim_clock_within_calendar(&state->rtc, true_ms) &&
           sim_clock_within_calendar(&state->dos, true_ms);
}

const char* sim_fault_name(sim_fault fault) {
    for (const fault_name& entry : fault_names) {
        if (entry.fault == fault) return entry.name;
    }
    return "none";
}

bool sim_fault_from_name(const char* name, sim_fault* fault) {
    for (const fault_name& entry : fault_names) {
        if (std::strcmp(entry.name, name) == 0) {
            *fault = entry.fault;
            return true;
        }
    }
    return false;
}

void sim_log_append(sim_state* state, const sim_log_entry* entry) {
    // Only the last entry is compared, so order survives: requests A, A, B, A leave A counted
    // twice, then B, then A. The incoming count is added whole, since an entry may stand for
    // several requests.
    if (!state->log.empty()) {
        sim_log_entry& last = state->log.back();
        if (last.interrupt_number == entry->interrupt_number && last.service == entry->service &&
            last.cx == entry->cx && last.dx == entry->dx && last.failed == entry->failed) {
            last.count += entry->count;
            return;
        }
    }
    state->log.push_back(*entry);
}

std::string sim_log_line(const sim_log_entry* entry) {
    // The longest text here is 28 characters; the count, of no fixed width, is added outside the
    // buffer.
    char text[64];
    static_cast<void>(std::snprintf(text, sizeof text, "%02X %02X CX=%04X DX=%04X%s", entry->interrupt_number,
                                    entry->service, entry->cx, entry->dx, entry->failed ? " FAILED" : ""));
    std::string line = text;
    if (entry->count > 1) line += " *" + std::to_string(entry->count);
    return line;
}
