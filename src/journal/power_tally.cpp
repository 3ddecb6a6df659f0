/*
 * Splits the time between two journal lines into running, off and unknown seconds, interval by
 * interval. The tally is started once, then given the later lines in order, as each interval is
 * measured from the line kept before it. Ending works on a copy, so the tally can still take more
 * lines.
 */
#include "journal/power_tally.h"

#include "runtime/same_text.h"
#include "timecal/elapsed_seconds.h"

namespace {

constexpr double MS_PER_SECOND = 1000.0;

bool has_power(const journal_line* line) { return line->has_boot && line->has_asleep; }

double at_least_nothing(double seconds) { return seconds < 0.0 ? 0.0 : seconds; }

// The time off, or unknown, from the latest line to this one.
void take_interval(power_tally* tally, const journal_line* line) {
    const journal_line* last = &tally->last;
    if (same_text(last->boot_id, line->boot_id)) {
        tally->off_s += at_least_nothing(static_cast<double>(line->asleep_ms - last->asleep_ms) / MS_PER_SECOND);
        return;
    }
    // Readings 1000 s apart and an uptime of 300000 ms put the new boot 700 s after the last line.
    double to_boot = elapsed_seconds(&last->reading, &line->reading) - static_cast<double>(line->uptime_ms) / MS_PER_SECOND;
    if (last->kind == JOURNAL_SHUTDOWN) {
        tally->off_s += at_least_nothing(to_boot);
    } else {
        tally->unknown_s += at_least_nothing(to_boot);
    }
    tally->off_s += static_cast<double>(line->asleep_ms) / MS_PER_SECOND;
}

}  // namespace

void power_tally_start(power_tally* tally, const journal_line* from) {
    *tally = power_tally{};
    tally->start = from->reading;
    tally->known = has_power(from);
    tally->last = *from;
}

void power_tally_add(power_tally* tally, const journal_line* line) {
    if (line->kind == JOURNAL_UNKNOWN) return;
    // One line without power history leaves the span not known for good, whatever lines follow.
    tally->known = tally->known && has_power(line);
    if (tally->known) take_interval(tally, line);
    tally->last = *line;
}

void power_tally_end(const power_tally* tally, const journal_line* to, power_span* span) {
    power_tally through = *tally;
    through.known = through.known && has_power(to);
    if (through.known) take_interval(&through, to);
    double length = at_least_nothing(elapsed_seconds(&tally->start, &to->reading));
    span->known = through.known;
    span->off_s = 0.0;
    span->unknown_s = 0.0;
    if (through.known) {
        // The readings, moved by the steps between them, may come short of
        // what the machine's clocks tell.
        span->off_s = through.off_s < length ? through.off_s : length;
        // Off is cut to the length first and unknown gets what remains, so running never falls
        // below 0: of 100 s, off 80 and unknown 30 become 80 and 20.
        span->unknown_s = through.unknown_s < length - span->off_s ? through.unknown_s : length - span->off_s;
    }
    span->running_s = length - span->off_s - span->unknown_s;
}
