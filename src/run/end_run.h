// The one way a run ends: every file written out, synced and closed, then the
// machine's state written back, then the exit code handed to the system.
#pragma once

#include <cstdint>

#include "run/exit_codes.h"

// A file that could not be written out makes the code EXIT_WRITE; a machine
// whose state could not be written back makes it EXIT_MACHINE unless it is
// EXIT_WRITE already.
[[noreturn]] void end_run(std::int16_t code);

// Tells that the file at path could not be written.
void report_unwritten(const char* path);

// Tells how far a step moved the clocks whose record the file may not hold,
// and how to keep the next run from making the step again.
void report_unrecorded_step(std::int16_t seconds);

// Ends the run with EXIT_WRITE after a step of the clocks by seconds whose
// record could not be written: the file still holds the record from before the
// step, so the user is told how far the clocks moved and how to keep the next
// run from making the step again.
[[noreturn]] void end_run_unrecorded_step(std::int16_t seconds);

// Ends the run with EXIT_UNKNOWN_STEP, nothing changed, when a run cut off
// (in another boot, on a machine that cannot tell, or with the clock moved
// since by something else) may or may not have stepped the clocks by
// seconds: the user is told what to do.
[[noreturn]] void end_run_unknown_step(std::int32_t seconds);

// Reports a failed clock request (a CLOCK_ outcome other than CLOCK_OK) and
// ends the run with EXIT_MACHINE.
[[noreturn]] void end_run_clock_failure(std::int16_t outcome);

// Reports a failed clock request without ending the run: for a run that ends
// on a worse failure and must not leave this one untold.
void report_clock_failure(std::int16_t outcome);
