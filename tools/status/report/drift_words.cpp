/*
 * Words the drift's rates, dates, verdicts and the command that applies a rate, so that the
 * reports built on them say the same thing in the same form. The functions work from their
 * arguments and keep no state here.
 */
#include "report/drift_words.h"

#include <cmath>
#include <ctime>

#include "model/status_facts.h"
#include "report/report_text.h"
#include "report/shell_word.h"

const char* verdict_name(int verdict) {
    return verdict == POINT_BLUNDER ? "blunder" : verdict == POINT_UNCONFIRMED ? "unconfirmed" : "used";
}

// A kind not tested for reads as "install", so a new kind of reading needs a branch of its own.
// Automatic and folded steps are named by the table's step rows instead.
const char* entry_name(int kind) {
    if (kind == ENTRY_CHECK) return "check";
    return kind == ENTRY_MANUAL ? "hand" : kind == ENTRY_SETTING ? "setting" : kind == ENTRY_RATE ? "rate" : "install";
}

// The daily figure drops its sign because the word carries it, while the ppm figure keeps it: a
// rate of -2e-6 reads "loses 0.173" and "-2.000".
std::string clock_rate_text(double rate, double sigma) {
    return formatted("%s %.3f +/- %.3f s a day (%+.3f +/- %.3f ppm)", rate < 0.0 ? "loses" : "gains",
                     std::fabs(rate) * SECONDS_PER_DAY, sigma * SECONDS_PER_DAY, rate * 1e6, sigma * 1e6);
}

std::string rate_refusal(const status_drift* drift) {
    const drift_fit& fit = drift->fit;
    switch (drift->rate_verdict) {
        case RATE_APPLIES:
            return "";
        case RATE_SCATTERS:
            return formatted("The readings scatter %.2f s about the fit, more than twice their stated noise of %.2f s: "
                             "the factor is kept.\n",
                             drift->scatter, fit.noise_sigma);
        case RATE_FEW:
            return formatted("No change of rate is confirmed: it rests on %d readings, too few to tell it from one "
                             "misread correction, which the next tells; the factor is kept.\n",
                             fit.used);
        case RATE_ADOPTED:
            return formatted("The fitted rate, %+.3f ppm, is the factor already: the factor is kept.\n", fit.rate * 1e6);
        case RATE_BEYOND:
            return formatted("The fitted rate, %+.3f ppm, is beyond 200 ppm, more than any PC clock drifts: the factor "
                             "is kept.\n",
                             fit.rate * 1e6);
        default:
            break;
    }
    // Reached by verdicts without a sentence of their own. A doubtful newest reading gets the
    // fuller reason, since the next correction can settle it.
    if (fit.status == FIT_DONE && fit.unconfirmed) {
        return "No change of rate is confirmed: the newest correction by hand may be a blunder or the start of one, "
               "which the next tells; the factor is kept.\n";
    }
    return "No change of rate is confirmed: the factor is kept.\n";
}

// The path passes through shell_word because the result is meant to be typed into a shell.
std::string apply_rate_command(const char* inf_file, bool named) {
    return std::string("skewadj-status") + (named ? " -f " + shell_word(inf_file) : "") + " --apply-rate";
}

// tm counts years from 1900 and months from 0. The date must stay the first ten characters, as
// callers cut it out by that length.
std::string reading_text(double seconds, bool local) {
    tm broken = calendar_of(seconds, local);
    return formatted("%04d-%02d-%02d %02d:%02d:%02d", broken.tm_year + 1900, broken.tm_mon + 1, broken.tm_mday,
                     broken.tm_hour, broken.tm_min, broken.tm_sec);
}
