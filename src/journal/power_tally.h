#pragma once

#include "journal/journal_line.h"

struct power_span {
    double running_s;
    double off_s;
    double unknown_s;
    bool known;
};

struct power_tally {
    journal_line last;
    power_span span;
};

void power_tally_start(power_tally* tally, const journal_line* from);
void power_tally_add(power_tally* tally, const journal_line* line);
void power_tally_end(const power_tally* tally, const journal_line* to, power_span* span);
