#pragma once

#include "journal/journal_line.h"

// Reads one line of text, its line end removed, into a line of the journal.
// Returns false when the text is not a line of the journal: a known kind with
// a field missing, out of its form or range, or a field too many. A kind not
// known is JOURNAL_UNKNOWN, whatever follows it, and nothing else of it is
// read. On false the line is not to be used.
bool read_journal_line(const char* text, journal_line* line);

// Whether read_journal_line takes the text, and the kind it reads, without
// the work of the values: for a line whose values are not wanted.
bool check_journal_line(const char* text, journal_kind* kind);
