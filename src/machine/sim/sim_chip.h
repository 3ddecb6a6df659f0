// A simulated PC given a chip's kind (skewadj-sim new --rtc-kind) models
// what that chip does with its second on a setting, and sets it as a Linux
// host does (machine/chip/rtc_chip.h): at the moment its learned kind wants
// after the tick the 02h's saw, judging the kind by the boundary that
// follows and making the setting again where it stands off. What it learns
// is kept, for the device named "sim", in the file beside the information
// file. The waits cost simulated time only.
#pragma once

#include <cstdint>

#include "machine/sim/sim_state.h"

// Starts a run: nothing learned read, no tick seen.
void sim_chip_start();

// Reads what has been learned from the file at path.
void sim_chip_keep_at(const char* path);

// A 02h answered at true time now with the RTC's second; every other
// request ends a run of 02h's.
void sim_chip_read(int second, std::int64_t now);
void sim_chip_other();

// Sets the RTC of *state, whose chip has a kind, to asked_ms (whole
// seconds, the time asked for the tick seen) as the chip and the kind
// learned make it; true time moves on by the waits.
void sim_chip_set(sim_state* state, std::int64_t asked_ms);

// Whether a 2Dh of the time of day given is the copy of the last setting,
// made within 2 s of it: the DOS clock then takes the RTC's time.
bool sim_chip_copy(int hour, int minute, int second, std::int64_t now);

// Writes what was learned back, the date learned taken from true time.
void sim_chip_finish();
