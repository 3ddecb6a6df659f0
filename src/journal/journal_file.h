// The run's journal beside its information file, written by every operation
// under the information file's lock (an hour step, which never opens that
// file, under the journal's own lock alone). A journal that is missing,
// damaged or cannot be written never stops an operation: the run says so in
// one line and goes on without it, or with a new one.
#pragma once

#include <cstdint>

#include "journal/journal_line.h"

struct stream;

/* bytes a journal grows to before its automatic lines are folded */
constexpr long JOURNAL_BOUND = 32768;

struct journal_state {
    stream* file;             /* null: the run has no journal */
    bool has_last;            /* a line of a known kind was read or written */
    journal_line last;        /* the last such line */
    bool has_pending;         /* an intent that no later line completes */
    journal_line pending;
    bool damaged;             /* read past its damage; kept aside at the first write */
    bool older;               /* begun in an older version: written again in this build's at the first write */
    std::int32_t runs;        /* the totals carried by the next line */
    std::int32_t auto_seconds;
};

// Opens the journal of the information file, locks it and reads it through.
// A missing journal is begun when begin is set, and otherwise left missing.
// A damaged one is read for its whole lines and left as it is, so that a run
// that ends before it writes a line changes nothing of it.
void journal_open(const char* inf_file, bool begin, journal_state* journal);

// Appends the line, its totals filled in from the journal's (an automatic
// line that stepped adds to them), and syncs it; folds the automatic lines
// first when the journal would grow past its bound. A damaged journal is
// first kept aside (extension .bad) and begun again with every whole line of
// it, in order; one begun in an older version is first written again under
// this build's version line, its lines as they were. When the line cannot be written the run is told once and
// goes on without the journal.
void journal_append(journal_state* journal, journal_line* line);

// Closes the journal; its failures are its own, never the run's.
void journal_close(journal_state* journal);
