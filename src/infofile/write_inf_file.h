#pragma once

#include "infofile/inf_record.h"

struct stream;

// Rewrites the record over the file from its start, without truncating it.
// Nothing is flushed here: a failure is kept by the stream and reported when
// the run ends (or by stream_sync).
void write_inf_file(const inf_record* record, stream* file);
