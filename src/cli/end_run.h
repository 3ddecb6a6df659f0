// The one way a run ends: every file written out, synced and closed, then the
// machine's state written back, then the exit code handed to the system.
#pragma once

#include <cstdint>

constexpr std::int16_t EXIT_DONE = 0;
constexpr std::int16_t EXIT_USAGE = 1;
constexpr std::int16_t EXIT_INVALID_FILE = 2;
constexpr std::int16_t EXIT_NO_FILE = 3;
constexpr std::int16_t EXIT_MACHINE = 4;
constexpr std::int16_t EXIT_WRITE = 5;

// A file that could not be written out makes the code EXIT_WRITE; a machine
// whose state could not be written back makes it EXIT_MACHINE unless it is
// EXIT_WRITE already.
[[noreturn]] void end_run(std::int16_t code);

// Reports a failed clock request (a CLOCK_ outcome other than CLOCK_OK) and
// ends the run with EXIT_MACHINE.
[[noreturn]] void end_run_clock_failure(std::int16_t outcome);
