// The version of the journal this build writes: 2 on Linux and the
// simulated PC, whose lines carry the machine's power history, 1 on DOS,
// which knows nothing of boots. Every build reads both.
#pragma once

#include "journal/journal_line.h"

struct stream;

/* the version this build's lines are written in, and a journal it begins */
extern const int JOURNAL_VERSION_WRITTEN;

// The fields after AUTOSECONDS, each after a blank, as this build's version
// writes them.
void write_line_tail(const journal_line* line, stream* file);
