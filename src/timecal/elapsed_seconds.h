#pragma once

#include "timecal/time_record.h"

// Seconds from the earlier time to the later, positive when later is later.
// The date enters through tm_year and tm_yday alone; a later date before the
// earlier one gives the plain negative number of seconds.
double elapsed_seconds(const time_record* earlier, const time_record* later);
