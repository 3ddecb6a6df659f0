// What the host backend knows of its RTC chip (machine/chip/rtc_chip.h):
// read from the file beside the information file when the run names it,
// judged after each setting, written back at the end of the run when a
// setting taught something.
#pragma once

#include <cstdint>

#include "machine/chip/rtc_chip.h"

// Starts a run: nothing read; a run that names no file sets as for the PC's
// chip and keeps nothing.
void host_chip_start();

// Reads what has been learned of the device in use from the file at path.
// A chip not known, or whose update interrupt has shown itself emulated, is
// waited on by polling, so that the boundaries seen are the chip's own.
void host_chip_keep_at(const char* path);

// The kind the next setting is planned for.
rtc_chip_kind host_chip_kind();

// Judges a setting by the boundary seen after it; sighted_by_interrupt: the
// tick the setting counted from came from the update interrupt. Returns the
// verdict, the kind after it in *kind.
rtc_chip_verdict host_chip_judge(const rtc_chip_observation* seen, bool sighted_by_interrupt, rtc_chip_kind* kind);

// Whether the update interrupt is yet to be tried against a boundary.
bool host_chip_updates_untried();

// The update interrupt tried: trusted where it came with the boundary; a
// chip whose interrupt is not trusted is polled from now on.
void host_chip_updates_seen(bool trusted);

// Writes the file back where a setting changed what it holds; a file that
// cannot be written is passed over (the next run learns again).
void host_chip_finish();
