// A state as text, version 2 of the state file: lines ending in LF, in this order:
//
//   skewadj-sim state 2
//   true TRUE_MS
//   rtc ANCHOR_MS ANCHOR_NS ANCHOR_TRUE_MS DRIFT_UPPM running|stopped
//   dos ANCHOR_MS ANCHOR_NS ANCHOR_TRUE_MS DRIFT_UPPM
//   fail none|rtc-read|rtc-set|dos-set|rtc-count
//   boot NUMBER BOOT_TRUE_MS
//   chip pc|restart|keep       (only where the PC was given a chip's kind)
//   power on|off|asleep SINCE_MS|- ASLEEP_MS RUNNING_UPPM|- OFF_UPPM|same
//                              (version 4 only, where it says more than "on")
//   temperature TENTHS_C       (version 4 only, where the board has a sensor)
//   log
//   one line per run of identical requests, as `skewadj-sim log` prints it:
//   II SS CX=XXXX DX=XXXX[ FAILED][ *N]
//   end
//
// TRUE_MS, ANCHOR_MS and ANCHOR_TRUE_MS are milliseconds since
// 0001-01-01 00:00:00.000 of the simulated calendar; ANCHOR_NS (0-999999) is
// the anchor reading's part of a millisecond in nanoseconds; DRIFT_UPPM is the
// drift in millionths of a ppm (23 ppm is 23000000). NUMBER (1 or more)
// counts the boots, BOOT_TRUE_MS (not after TRUE_MS) is when the boot began;
// version 1, the same without the boot line, reads as the first boot begun
// at the calendar's start. The power line (sim_power.h) gives the power
// state, the true time the PC went off or asleep, the boot's time asleep
// before its present state, the RTC's drift once on again, and its drift
// while off or asleep ("same": as while on); "-" stands for the two the PC
// has no use for while it is on, when the rtc line's drift is the running
// one. Without it the PC is on, has not slept in its boot, and runs off as
// it runs on. TENTHS_C is the board's
// temperature, -1000 to 2000. Numbers are decimal
// integers with an optional leading '-'. The true time, and each clock's
// reading at it, lie within the simulated calendar (years 1 to 9999). II and
// SS are the interrupt and AH, CX and DX four upper-case hexadecimal digits,
// N (2 or more) the count of the run. Any other line, order or value makes
// the file damaged; a first line naming another version makes it unknown.
// The lines after the version line are a state's body, which versions 3 and
// 4 of the state file keep in their slots (sim_state_slots.h); version 3's
// body has no power or temperature line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "machine/sim/sim_state.h"

/* the lines a body holds: version 1's, versions 2 and 3's, version 4's */
enum sim_body_layout { SIM_BODY_FIRST, SIM_BODY_BOOTED, SIM_BODY_POWERED };

// Version 2's text: the state without its power and temperature, for the
// older files that tests make.
std::string sim_state_text(const sim_state* state);
// Returns false with a reason ("state file is damaged (line 3)") for a file
// that does not hold a valid state.
bool sim_state_parse(const std::string& text, sim_state* state, std::string* reason);
// The body alone, from the true line to the end line and its newline, of
// version 4.
std::string sim_state_body_text(const sim_state* state);
bool sim_state_parse_body(const std::string& text, sim_body_layout layout, sim_state* state, std::string* reason);
// Exactly digits upper-case hexadecimal digits: their value.
bool sim_parse_hex(const std::string& text, std::size_t digits, std::uint32_t* value);
