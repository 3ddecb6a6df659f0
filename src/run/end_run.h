// The one way a run ends: every file written out, synced and closed, then the
// machine's state written back, then the exit code handed to the system.
#pragma once

#include <cstdint>

#include "run/exit_codes.h"

// A file that could not be written out makes the code EXIT_WRITE; a machine
// whose state could not be written back makes it EXIT_MACHINE unless it is
// EXIT_WRITE already.
[[noreturn]] void end_run(std::int16_t code);

// Reports a failed clock request (a CLOCK_ outcome other than CLOCK_OK) and
// ends the run with EXIT_MACHINE.
[[noreturn]] void end_run_clock_failure(std::int16_t outcome);
