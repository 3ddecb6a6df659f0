#pragma once

#include <cstdint>

#include "journal/journal_line.h"

struct stream;

// Writes the line at the stream's position, in the version this build
// writes, its line end included. Nothing is flushed: a failure is kept by
// the stream and reported by stream_sync.
void write_journal_line(const journal_line* line, stream* file);

// The name of a kind as the journal writes it.
const char* journal_kind_name(journal_kind kind);

// A count of milliseconds, or "-" where not known, after a blank.
void write_journal_count(stream* file, bool known, std::int64_t count);
