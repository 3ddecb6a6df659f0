#include "journal/power_tally.h"

#include "timecal/elapsed_seconds.h"

void power_tally_start(power_tally* tally, const journal_line* from) {
    tally->from = *from;
    tally->known = false;
}

void power_tally_add(power_tally* /*tally*/, const journal_line* /*line*/) {}

void power_tally_end(const power_tally* tally, const journal_line* to, power_span* span) {
    *span = power_span{};
    span->running_s = elapsed_seconds(&tally->from.reading, &to->reading);
    span->known = tally->known;
}
