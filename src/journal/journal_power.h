#pragma once

#include "journal/journal_line.h"

// Fills the line's boot, uptime, time asleep and board temperature with the
// machine's own at this moment, each marked unknown where the machine cannot
// tell it. The DOS build leaves them unknown: it writes none of them.
void take_power(journal_line* line);

// The power fields of one line given to another, whose reading is the same
// moment's.
void copy_power(const journal_line* from, journal_line* to);
