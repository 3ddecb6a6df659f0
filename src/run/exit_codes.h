// The exit codes of a run: 0, 1 and 3 as the command line has always had them,
// 2, 4 and 5 for an invalid file, an unusable machine and a failed write, 6
// for a step of a run cut off that may or may not have reached the clocks, 7
// for a machine that is switched off or asleep, on which nothing can run.
#pragma once

#include <cstdint>

constexpr std::int16_t EXIT_DONE = 0;
constexpr std::int16_t EXIT_USAGE = 1;
constexpr std::int16_t EXIT_INVALID_FILE = 2;
constexpr std::int16_t EXIT_NO_FILE = 3;
constexpr std::int16_t EXIT_MACHINE = 4;
constexpr std::int16_t EXIT_WRITE = 5;
constexpr std::int16_t EXIT_UNKNOWN_STEP = 6;
constexpr std::int16_t EXIT_POWERED_DOWN = 7;
