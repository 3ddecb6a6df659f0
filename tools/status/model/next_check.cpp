#include "model/next_check.h"

#include <cmath>

namespace {

// The first moment after now that falls a whole number of weeks after at.
double weeks_on(double at, double now) {
    double weeks = std::floor((now - at) / PATTERN_SECONDS) + 1.0;
    return at + (weeks < 1.0 ? 1.0 : weeks) * PATTERN_SECONDS;
}

/* moments whose gains are this near are alike: the sooner is taken */
constexpr double ALIKE = 0.01;

void consider(int reason, double at, double now, double length, double gain, next_check* plan) {
    if (at <= now) at += PATTERN_SECONDS;
    bool alike = std::fabs(gain - plan->gain_s) <= ALIKE * gain;
    if (alike ? at >= plan->at : gain < plan->gain_s) return;
    *plan = {reason, at, length, gain};
}

}  // namespace

// A reading's leverage on the difference of the rates is its time off less
// the share the other readings have: after a stretch off of length L that is
// L (1 - share), after a stretch on, L share. The larger of the two from
// last week, a week on, is the moment.
void plan_next_check(const drift_history* history, const drift_fit* fit, double now, next_check* plan) {
    *plan = {NEXT_NONE, 0.0, 0.0, 0.0};
    if (!fit->has_time_off) return;
    double share = fit->share_off;
    double on_from = -HUGE_VAL;
    for (const off_stretch& stretch : history->stretches_off) {
        if (stretch.off_s < LEAST_OFF_SECONDS || stretch.to > now) continue;
        bool recent = stretch.to >= now - PATTERN_SECONDS;
        if (recent) {
            consider(NEXT_AFTER_OFF, weeks_on(stretch.to, now) + CHECK_MARGIN_SECONDS, now, stretch.off_s,
                     stretch.off_s * (1.0 - share), plan);
        }
        if (recent && on_from > -HUGE_VAL && stretch.from - on_from > 0.0) {
            double on = stretch.from - on_from;
            consider(NEXT_END_OF_ON, weeks_on(stretch.from, now) - CHECK_MARGIN_SECONDS, now, on, on * share, plan);
        }
        on_from = stretch.to;
    }
}
