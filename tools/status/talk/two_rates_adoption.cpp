/*
 * Turns a fit of two rates into what adoption needs: a refusal text, empty when there is none, the
 * values for the journal line, and the report of both rates. They are held as an average factor, a
 * difference and a share of time off, and are worked out again from these.
 */
#include "talk/two_rates_adoption.h"

#include <cmath>

#include "model/formatted.h"
#include "model/rate_adoption.h"

namespace {

// A rate of -0.00001 reads "loses 0.864 s a day (-10.000 ppm)".
std::string rate_text(double clock_rate) {
    return formatted("%s %.3f s a day (%+.3f ppm)", clock_rate < 0.0 ? "loses" : "gains",
                     std::fabs(clock_rate) * SECONDS_PER_DAY, clock_rate * 1e6);
}

}  // namespace

std::string two_rates_refusal(const status_drift* drift) {
    if (drift->two_rates_adopted_already) return "The two rates fitted are adopted already: the factor is kept.\n";
    const drift_fit& fit = drift->fit;
    if (factor_beyond_drift(fit.rate)) {
        return formatted("The fitted rate, %+.3f ppm, is beyond 200 ppm, more than any PC clock drifts: the factor "
                         "is kept.\n",
                         fit.rate * 1e6);
    }
    return "";
}

void carry_two_rates(const status_facts* facts, journal_line* line) {
    line->has_rates = facts->two_rates_confirmed;
    line->rate_difference = facts->rate_difference;
    line->share_off = facts->share_off;
}

std::string two_rates_text(const status_facts* facts, double factor) {
    // Factor 10 ppm, difference 4, share 0.25: running 9, off 13, and 0.75 * 9 + 0.25 * 13 gives
    // 10 again.
    double running = factor - facts->share_off * facts->rate_difference;
    double off = factor + (1.0 - facts->share_off) * facts->rate_difference;
    /* the factor corrects the drift: the clock's own rate is its opposite */
    return formatted("two rates:         %s running, %s off, the factor their average for %.0f %% of the time off\n",
                     rate_text(-running).c_str(), rate_text(-off).c_str(), facts->share_off * 100.0);
}
