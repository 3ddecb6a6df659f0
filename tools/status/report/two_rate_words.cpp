/*
 * Puts the fitted rates and the planned next check into phrases. tells_two_rates decides whether
 * two rates can be spoken of at all, two_rates_text words them with how sure the fit is, and the
 * last two functions turn the next check's reason into a sentence or a short name.
 */
#include "report/two_rate_words.h"

#include <cmath>

#include "report/drift_words.h"
#include "report/report_text.h"

bool tells_two_rates(const status_drift* drift) {
    return drift->journal == HISTORY_READ && drift->fit.has_time_off && drift->fit.status == FIT_DONE;
}

std::string two_rates_text(const drift_fit* fit) {
    // Positive evidence is taken as log odds and made a percentage by the logistic function: 2.0
    // gives 100 / (1 + e^-2), printed as 88 %. Zero would be 50 %, so this wording never shows
    // less.
    std::string verdict = fit->two_rates           ? std::string("told apart by the readings")
                          : fit->evidence > 0.0 ? formatted("more likely than one rate, not yet told apart (%.0f %%)",
                                                            100.0 / (1.0 + std::exp(-fit->evidence)))
                                                : std::string("not told apart yet: one rate fits as well");
    return formatted("the RTC %s while running, %s while off; off %.1f %% of the time; %s",
                     clock_rate_text(fit->rate_running, fit->rate_running_sigma).c_str(),
                     clock_rate_text(fit->rate_off, fit->rate_off_sigma).c_str(), fit->share_off * 100.0,
                     verdict.c_str());
}

std::string next_check_text(const status_drift* drift, bool local) {
    const next_check& next = drift->next;
    if (next.reason == NEXT_NONE) return "";
    double hours = next.length_s / 3600.0;
    // A length of 50400 s reads as 14 h. Whatever reason gets here other than NEXT_AFTER_OFF is
    // worded as the end of a stretch on.
    std::string why = next.reason == NEXT_AFTER_OFF
                          ? formatted("first thing after the next long time off (off %.0f h a week before)", hours)
                          : formatted("at the end of the next long stretch on (on %.0f h a week before)", hours);
    return formatted("%s, %s: its time off differs most from the usual share, so it tells the rate while off "
                     "from the rate while running best",
                     reading_text(next.at, local).c_str(), why.c_str());
}

const char* next_reason_name(int reason) {
    return reason == NEXT_AFTER_OFF ? "after_off" : reason == NEXT_END_OF_ON ? "end_of_on" : "none";
}
