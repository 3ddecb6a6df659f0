#include "journal/power_tally.h"

#include "runtime/same_text.h"
#include "timecal/elapsed_seconds.h"

namespace {

bool knows(const journal_line* line) { return line->has_boot && line->has_asleep; }

double at_least_zero(double value) { return value < 0.0 ? 0.0 : value; }

void interval(const journal_line* from, const journal_line* to, power_span* span) {
    double length = at_least_zero(elapsed_seconds(&from->reading, &to->reading));
    if (!knows(from) || !knows(to)) {
        span->known = false;
        span->running_s += length;
        return;
    }
    double off = 0.0;
    double unknown = 0.0;
    if (same_text(from->boot_id, to->boot_id)) {
        off = static_cast<double>(to->asleep_ms - from->asleep_ms) / 1000.0;
    } else {
        double before_boot = at_least_zero(length - static_cast<double>(to->uptime_ms) / 1000.0);
        if (from->kind == JOURNAL_SHUTDOWN) {
            off = before_boot;
        } else {
            unknown = before_boot;
        }
        off += static_cast<double>(to->asleep_ms) / 1000.0;
    }
    off = at_least_zero(off);
    if (off + unknown > length) off = at_least_zero(length - unknown);
    span->off_s += off;
    span->unknown_s += unknown;
    span->running_s += length - off - unknown;
}

}  // namespace

void power_tally_start(power_tally* tally, const journal_line* from) {
    tally->last = *from;
    tally->span = power_span{};
    tally->span.known = true;
}

void power_tally_add(power_tally* tally, const journal_line* line) {
    interval(&tally->last, line, &tally->span);
    tally->last = *line;
}

void power_tally_end(const power_tally* tally, const journal_line* to, power_span* span) {
    *span = tally->span;
    interval(&tally->last, to, span);
    if (!span->known) {
        span->running_s += span->off_s + span->unknown_s;
        span->off_s = 0.0;
        span->unknown_s = 0.0;
    }
}
