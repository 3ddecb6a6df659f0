// A state as text, version 2 of the state file: lines ending in LF, in this order:
//
//   skewadj-sim state 2
//   true TRUE_MS
//   rtc ANCHOR_MS ANCHOR_NS ANCHOR_TRUE_MS DRIFT_UPPM running|stopped
//   dos ANCHOR_MS ANCHOR_NS ANCHOR_TRUE_MS DRIFT_UPPM
//   fail none|rtc-read|rtc-set|dos-set|rtc-count
//   boot NUMBER BOOT_TRUE_MS
//   chip pc|restart|keep       (only where the PC was given a chip's kind)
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
// at the calendar's start. Numbers are decimal
// integers with an optional leading '-'. The true time, and each clock's
// reading at it, lie within the simulated calendar (years 1 to 9999). II and
// SS are the interrupt and AH, CX and DX four upper-case hexadecimal digits,
// N (2 or more) the count of the run. Any other line, order or value makes
// the file damaged; a first line naming another version makes it unknown.
// The lines after the version line are a state's body, which version 3 of
// the state file keeps in its slots (sim_state_slots.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "machine/sim/sim_state.h"

std::string sim_state_text(const sim_state* state);
// Returns false with a reason ("state file is damaged (line 3)") for a file
// that does not hold a valid state.
bool sim_state_parse(const std::string& text, sim_state* state, std::string* reason);
// The body alone, from the true line to the end line and its newline, with
// a boot line.
std::string sim_state_body_text(const sim_state* state);
bool sim_state_parse_body(const std::string& text, sim_state* state, std::string* reason);
// Exactly digits upper-case hexadecimal digits: their value.
bool sim_parse_hex(const std::string& text, std::size_t digits, std::uint32_t* value);
