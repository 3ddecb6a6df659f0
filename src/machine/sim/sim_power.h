// The simulated PC's power: on, switched off, or asleep. While it is on the
// RTC runs at its running drift and the DOS clock at its own; while it is off
// or asleep the RTC runs on its battery at the off drift (the running drift
// unless one was given) and the DOS clock, which only a running BIOS or OS
// keeps, stands. At power on the BIOS sets the DOS clock from the RTC; on
// waking the OS does the same. Power on begins a new boot; waking goes on
// with the boot it left, its time asleep counted.
//
// Invariant, kept by every change here and checked when a state is read:
// the RTC runs at the drift its power state gives (its own drift is the
// running drift while the PC is on), the DOS clock stands exactly when the
// PC is not on, a PC off or asleep went so within its boot
// (boot_true_ms <= down_since_ms <= true_ms), and the boot's time asleep
// before its present state is no longer than the boot was then.
#pragma once

#include <cstdint>

#include "machine/sim/sim_state.h"

enum sim_power_command { SIM_POWER_SWITCH_OFF, SIM_POWER_SWITCH_ON, SIM_POWER_SLEEP, SIM_POWER_WAKE };

const char* sim_power_name(sim_power power);
bool sim_power_from_name(const char* name, sim_power* power);

// The RTC's drift while on, and while off or asleep, in micro-ppm.
std::int64_t sim_running_drift(const sim_state* state);
std::int64_t sim_off_drift(const sim_state* state);

// Gives the RTC a new drift for while on, or for while off or asleep; the
// RTC runs at it from the state's true time where it applies now.
void sim_power_set_running_drift(sim_state* state, std::int64_t uppm);
void sim_power_set_off_drift(sim_state* state, std::int64_t uppm);

// Carries out the command at the state's true time. Returns false, the state
// unchanged, with why it does not apply ("is already off") otherwise.
bool sim_power_change(sim_state* state, sim_power_command command, const char** refusal);

// The milliseconds of the current boot spent asleep so far.
std::int64_t sim_boot_asleep_ms(const sim_state* state);
