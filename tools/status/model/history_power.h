// The journal's power history beside the drift's history: as its lines are
// read in order, the time off since the history began, with the spread its
// unknown stretches leave, and each stretch the machine was off.
#pragma once

#include <vector>

#include "journal/journal_line.h"
#include "journal/power_tally.h"
#include "model/time_off.h"

/* a stretch between two lines shorter than this is no time off to show, seconds */
constexpr double LEAST_STRETCH_SECONDS = 60.0;

// A stretch of time off: from the last line before it to the first after
// (seconds since 1970), and the seconds of it off.
struct off_stretch {
    double from;
    double to;
    double off_s;
};

struct history_power {
    bool started;        /* a line that begins the history was read */
    // A fold line that stands for runs of several boots with no shutdown
    // line between: the time those boots ran is lost among the unknown, so
    // no time off is told from the history at all.
    bool lost;
    power_tally tally;   /* from that line */
    power_span before;   /* the tally's span up to the last line read */
    time_off told;       /* the time off since the history began, to the last line */
    double last_at;      /* seconds since 1970 of the last line */
};

// Begins again at a line that begins the history (seconds since 1970).
void history_power_start(history_power* power, const journal_line* line, double at);

// Takes the next line of the journal, in order: the time off since the line
// before, into the total and, where it is a stretch, into stretches.
void history_power_add(history_power* power, const journal_line* line, double at, std::vector<off_stretch>* stretches);

// The time off since the history began, to a line made for the present
// moment (the RTC's reading, the boot, its uptime and time asleep).
time_off history_power_to(const history_power* power, const journal_line* present);
