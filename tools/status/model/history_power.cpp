#include "model/history_power.h"

namespace {

// The span since the last line: the tally's to the line, less its span
// before it. Every unknown stretch is told apart so that each keeps its own
// hour of the timer.
interval_power since_before(const history_power* power, const journal_line* line, power_span* span) {
    power_tally_end(&power->tally, line, span);
    return {span->running_s - power->before.running_s, span->off_s - power->before.off_s,
            span->unknown_s - power->before.unknown_s, span->known};
}

}  // namespace

void history_power_start(history_power* power, const journal_line* line, double at) {
    *power = {};
    power->started = true;
    power_tally_start(&power->tally, line);
    power->before = {0.0, 0.0, 0.0, true};
    power->last_at = at;
}

void history_power_add(history_power* power, const journal_line* line, double at, std::vector<off_stretch>* stretches) {
    if (!power->started || line->kind == JOURNAL_UNKNOWN) return;
    power_span span = {};
    interval_power step = since_before(power, line, &span);
    /* what follows a boot's last line is off but for the timer's hour; what
       a fold hides of several boots is not */
    if (line->kind == JOURNAL_FOLD && step.known && step.unknown_s > 0.0) power->lost = true;
    time_off part = time_off_of(&step);
    power->told.seconds += part.seconds;
    power->told.variance += part.variance;
    if (step.known && step.off_s + step.unknown_s >= LEAST_STRETCH_SECONDS) {
        stretches->push_back({power->last_at, at, part.seconds});
    }
    power->before = span;
    power->last_at = at;
    power_tally_add(&power->tally, line);
}

time_off history_power_to(const history_power* power, const journal_line* present) {
    if (!power->started) return {0.0, 0.0};
    power_span span = {};
    interval_power step = since_before(power, present, &span);
    time_off total = power->told;
    add_time_off(&step, &total);
    return total;
}
