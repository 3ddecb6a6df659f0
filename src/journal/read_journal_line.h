#pragma once

#include "journal/journal_line.h"

// Reads one line of text, its line end removed, into a line of the journal,
// of either version, known by its count of fields.
// Returns false when the text is not a line of the journal: a known kind with
// a field missing, out of its form or range, or a field too many. A kind not
// known is JOURNAL_UNKNOWN, whatever follows it, and nothing else of it is
// read. On false the line is not to be used. Without with_values the text is
// checked as closely, but the record's numbers are converted only where they
// could be out of range: for a line whose values are not wanted, of which
// only the kind is then to be used.
bool read_journal_text(const char* text, bool with_values, journal_line* line);

inline bool read_journal_line(const char* text, journal_line* line) { return read_journal_text(text, true, line); }

inline bool check_journal_line(const char* text, journal_line* scratch) {
    return read_journal_text(text, false, scratch);
}

// The version a journal's first line names, 1 to JOURNAL_VERSIONS, or 0 where
// it is no version line a reader knows.
int journal_version_of(const char* text);
