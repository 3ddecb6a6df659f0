// The record of a step that the clocks have taken, written over the file.
#pragma once

#include "infofile/inf_record.h"

struct stream;

// Writes the record over the file and syncs it, three times at most while
// that fails: once the clocks have moved, a record that does not reach the
// disk would let the next run make the same step again. Returns whether it
// did.
bool record_step(const inf_record* record, stream* file);
