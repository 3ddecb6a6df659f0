// How the time between two moments of the journal was spent: running, off
// or asleep (known), or unknown. Within a boot the time asleep is told by
// the lines' ASLEEP; between two boots the time from the earlier boot's last
// line to the later boot's start (its reading less its UPTIME) was spent
// off when that last line is a shutdown line, and is unknown otherwise (the
// machine ran for some of it and was off for the rest). A fold line stands
// for the boots it folded away: the time they ran is counted unknown.
#pragma once

#include "journal/journal_line.h"

struct power_span {
    double running_s;
    double off_s;      /* off or asleep, known */
    double unknown_s;  /* between a boot's last line and the next boot, no shutdown line between */
    bool known;        /* false where a line lacks the power history: the whole span is then running */
};

/* fixed in size: it keeps the span's start and the latest line alone */
struct power_tally {
    time_record start;
    bool known;
    journal_line last;
    double off_s;
    double unknown_s;
};

// Begins a span at the line's reading.
void power_tally_start(power_tally* tally, const journal_line* from);

// Takes each later line of the journal, in order; a line of a kind not
// known is passed over.
void power_tally_add(power_tally* tally, const journal_line* line);

// The span to the line's reading, which may be a line made for the present
// moment (its reading, boot, uptime and time asleep). running + off +
// unknown is the span's length by the readings, each at least 0.
void power_tally_end(const power_tally* tally, const journal_line* to, power_span* span);
