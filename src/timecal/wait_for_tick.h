// The wait for the real-time clock's seconds to change, shared by every reading
// of the clock and by the clock step.
#pragma once

#include <cstdint>

// Reads the clock's time (1Ah, AH = 02h) until its seconds differ from those of
// the first reading, and gives the hour, minute and second of the last reading.
// The wait is bounded by TICK_WAIT_LIMIT_MS of the machine's own time, counted
// from the first reading. Returns CLOCK_OK, CLOCK_REFUSED or CLOCK_STOPPED; the
// values are set only for CLOCK_OK.
std::int16_t wait_for_tick(std::int16_t* hour, std::int16_t* minute, std::int16_t* second);
