#include "machine/sim/sim_power.h"

#include <cstring>

#include "machine/sim/sim_calendar.h"

namespace {

struct power_name {
    sim_power power;
    const char* name;
};
constexpr power_name power_names[] = {{SIM_POWER_ON, "on"}, {SIM_POWER_OFF, "off"}, {SIM_POWER_ASLEEP, "asleep"}};

// The RTC runs on from where it stands at the drift given.
void run_rtc_at(sim_state* state, std::int64_t uppm) {
    sim_clock_reanchor(&state->rtc, state->true_ms);
    state->rtc.drift_uppm = uppm;
}

// From on or asleep to off or asleep: the RTC on its battery, the DOS clock
// stopped where it stands.
void stand_down(sim_state* state, sim_power power) {
    std::int64_t now = state->true_ms;
    if (state->power == SIM_POWER_ON) {
        std::int64_t off_drift = sim_off_drift(state);
        state->running_drift_uppm = state->rtc.drift_uppm;
        run_rtc_at(state, off_drift);
        sim_clock_reanchor(&state->dos, now);
        state->dos.stopped = true;
    } else {
        state->asleep_ms += now - state->down_since_ms;
    }
    state->power = power;
    state->down_since_ms = now;
}

// The RTC back at its running drift, and the DOS clock set from it as the
// BIOS or the OS sets it: the RTC's reading to the second, which is all its
// registers give.
void come_up(sim_state* state) {
    std::int64_t now = state->true_ms;
    run_rtc_at(state, state->running_drift_uppm);
    state->power = SIM_POWER_ON;
    state->down_since_ms = 0;
    state->running_drift_uppm = 0;
    std::int64_t rtc_ms = sim_clock_ms(&state->rtc, now);
    sim_clock_set(&state->dos, now, sim_floor_div(rtc_ms, 1000) * 1000, 0);
    state->dos.stopped = false;
}

}  // namespace

const char* sim_power_name(sim_power power) {
    for (const power_name& entry : power_names) {
        if (entry.power == power) return entry.name;
    }
    return "on";
}

bool sim_power_from_name(const char* name, sim_power* power) {
    for (const power_name& entry : power_names) {
        if (std::strcmp(entry.name, name) == 0) {
            *power = entry.power;
            return true;
        }
    }
    return false;
}

std::int64_t sim_running_drift(const sim_state* state) {
    return state->power == SIM_POWER_ON ? state->rtc.drift_uppm : state->running_drift_uppm;
}

std::int64_t sim_off_drift(const sim_state* state) {
    return state->off_drift_given ? state->off_drift_uppm : sim_running_drift(state);
}

void sim_power_set_running_drift(sim_state* state, std::int64_t uppm) {
    if (state->power == SIM_POWER_ON) {
        run_rtc_at(state, uppm);
        return;
    }
    state->running_drift_uppm = uppm;
    run_rtc_at(state, sim_off_drift(state));
}

void sim_power_set_off_drift(sim_state* state, std::int64_t uppm) {
    state->off_drift_given = true;
    state->off_drift_uppm = uppm;
    if (state->power != SIM_POWER_ON) run_rtc_at(state, uppm);
}

bool sim_power_change(sim_state* state, sim_power_command command, const char** refusal) {
    // Each command, the states it applies in, and why it does not in the others.
    switch (command) {
        case SIM_POWER_SWITCH_OFF:
            if (state->power == SIM_POWER_OFF) {
                *refusal = "is already off";
                return false;
            }
            stand_down(state, SIM_POWER_OFF);
            return true;
        case SIM_POWER_SLEEP:
            if (state->power != SIM_POWER_ON) {
                *refusal = state->power == SIM_POWER_OFF ? "is off: it cannot go to sleep" : "is already asleep";
                return false;
            }
            stand_down(state, SIM_POWER_ASLEEP);
            return true;
        case SIM_POWER_SWITCH_ON:
            if (state->power != SIM_POWER_OFF) {
                *refusal = state->power == SIM_POWER_ON ? "is already on" : "is asleep: wake wakes it";
                return false;
            }
            ++state->boot_number;
            state->boot_true_ms = state->true_ms;
            state->asleep_ms = 0;
            come_up(state);
            return true;
        case SIM_POWER_WAKE:
            if (state->power != SIM_POWER_ASLEEP) {
                *refusal = state->power == SIM_POWER_ON ? "is not asleep" : "is off: on switches it on";
                return false;
            }
            state->asleep_ms += state->true_ms - state->down_since_ms;
            come_up(state);
            return true;
    }
    return false;
}

std::int64_t sim_boot_asleep_ms(const sim_state* state) {
    if (state->power == SIM_POWER_ASLEEP) return state->asleep_ms + state->true_ms - state->down_since_ms;
    return state->asleep_ms;
}
