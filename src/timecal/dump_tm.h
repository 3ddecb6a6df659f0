#pragma once

#include "timecal/time_record.h"

// Writes every field of the record, one line each, to the standard error
// stream, after a line naming the label; tm_wday comes last.
void dump_tm(const char* label, const time_record* record);
