// The time a PC spent off (or asleep) between two moments of its journal,
// as the fit of two rates needs it: what is known off counts whole; the
// unknown stretch after a boot's last line, where no shutdown line tells
// when the machine went off, counts as off but for the part the machine may
// still have run, which the hourly timer bounds, taken as a spread.
#pragma once

/* after a boot's last line the machine ran at most until the timer's next
   run would have written one: an hour, seconds */
constexpr double TIMER_GAP_SECONDS = 3600.0;

// What the journal tells of a span: the seconds it ran, was off or asleep,
// and is unknown; known false where its lines carry no power fields (the
// whole span then ran).
struct interval_power {
    double running_s;
    double off_s;
    double unknown_s;
    bool known;
};

// The time off gathered since a moment: its expected seconds and the
// variance of that (seconds squared) that the unknown stretches leave.
struct time_off {
    double seconds;
    double variance;
};

// Adds one span's time off to the total.
void add_time_off(const interval_power* span, time_off* total);

// The time off of one span alone.
time_off time_off_of(const interval_power* span);
