#pragma once

#include <cstdint>

#include "timecal/time_record.h"

// Moves the time by seconds (either way, across days, months and years) and
// sets every field of the record again.
void move_time(time_record* moment, std::int32_t seconds);
