#pragma once

#include <cstdint>

#include "timecal/time_record.h"

// Moves the date of the record by days, either way, across month and year
// ends in the clock's calendar. Only tm_mday, tm_mon and tm_year are used and
// changed.
void move_date(time_record* date, std::int32_t days);
