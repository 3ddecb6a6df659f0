#pragma once

#include "infofile/inf_record.h"

struct stream;

// Reads the five lines of the information file from the stream's position
// into the record. Returns true when all five values were read in the forms
// of the file, every number finite and every time field in its range; on
// false the record is not to be used.
bool read_inf_record(stream* file, inf_record* record);
