#pragma once

#include <cstdint>

// Sets the DOS clock (the system clock) to the real-time clock's reading at
// its next tick, as a whole step leaves it. Returns CLOCK_OK, CLOCK_REFUSED
// or CLOCK_STOPPED.
std::int16_t set_system_clock();
