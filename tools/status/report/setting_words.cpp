/*
 * Words what a drift fit tells of a clock set wrong elsewhere, for the reports and for the
 * picture. The date, the sentence and the label all take their facts from the same fit, and a
 * set_wrong_at above zero is what makes the finding confirmed in both sentence and label.
 */
#include "report/setting_words.h"

#include "model/setting_elsewhere.h"
#include "report/drift_words.h"
#include "report/report_text.h"

std::string set_wrong_date(const drift_fit* fit, bool local) {
    const fit_point* found = setting_found_by(fit);
    // The first ten characters of the reading's text are its date, YYYY-MM-DD.
    return found == nullptr ? "" : reading_text(found->entry->at, local).substr(0, 10);
}

// Tests for a finished fit and a found reading before the date and correction are asked for, so
// the sentence cannot appear with an empty date.
std::string set_wrong_text(const drift_fit* fit, bool local) {
    if (fit->status != FIT_DONE || setting_found_by(fit) == nullptr) return "";
    std::string date = set_wrong_date(fit, local);
    if (fit->set_wrong_at > 0) {
        return formatted("the clock was set wrong before %s: %+ld s taken as a setting", date.c_str(),
                         setting_correction(fit));
    }
    return formatted("unconfirmed: the clock may have been set wrong before %s (%+ld s), which the next correction "
                     "tells",
                     date.c_str(), setting_correction(fit));
}

std::string restore_offer_text(const std::string& command) {
    return "restore: " + command + " makes the fitted rate, which the wrong setting displaced, the factor again and "
                                   "begins a new calibration period";
}

// Makes no test of its own that a reading was found, so call it only for one that was.
std::string set_wrong_label(const drift_fit* fit) {
    return formatted("set wrong%s before it: %+ld s", fit->set_wrong_at > 0 ? "" : "?", setting_correction(fit));
}
