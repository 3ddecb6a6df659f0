#pragma once

#include "timecal/time_record.h"

// Asks on the console for the year (in full), month 1-12, day, hour, minute
// and second, builds the record from the answers with make_tm and returns it.
// An answer that is not a number asks the same question again; once the
// input has ended every unanswered field is 0.
time_record* prompt_tm(time_record* record);
