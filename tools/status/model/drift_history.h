// The clock's history as the journal beside the information file tells it:
// each correction by hand and each automatic step since the last install or
// setting, with the RTC's uncorrected error they imply.
#pragma once

#include <string>
#include <vector>

#include "journal/journal_line.h"
#include "model/history_power.h"
#include "model/time_off.h"

constexpr int ENTRY_MANUAL = 0;  /* a correction by hand: a reading of the clock's error */
constexpr int ENTRY_AUTO = 1;    /* an automatic step by the drift learned */
constexpr int ENTRY_FOLD = 2;    /* automatic steps folded into one line by the journal's bound */
// The install: the clock set right when the history began, to the whole
// second and a person's reading, as each correction by hand is.
constexpr int ENTRY_INSTALL = 3;
// A setting: a correction by hand that no drift explains, the clock set right
// again. Like the install it begins the history, a reading of no error.
constexpr int ENTRY_SETTING = 4;
// A rate put into the file by skewadj-status: a new period begun just
// after a correction by hand that confirmed a change, the clock right to
// that reading; the history begins again there.
constexpr int ENTRY_RATE = 5;
// A check that found the clock right to within half a second: no clock
// moved, but the fraction it read is a reading like a correction by hand's.
constexpr int ENTRY_CHECK = 6;

// An entry that reads the RTC's uncorrected error: a correction by hand or
// a check, or the clock set right.
inline bool reads_error(int kind) {
    return kind == ENTRY_MANUAL || kind == ENTRY_CHECK || kind == ENTRY_INSTALL || kind == ENTRY_SETTING ||
           kind == ENTRY_RATE;
}

// A reading a person made: a correction by hand or a check.
inline bool read_by_hand(int kind) { return kind == ENTRY_MANUAL || kind == ENTRY_CHECK; }

struct history_entry {
    int kind;
    std::string when;   /* the RTC's reading, YYYY-MM-DD HH:MM:SS */
    double at;          /* the same, seconds since 1970 */
    long step;          /* seconds the clocks were moved */
    // The RTC's error had it never been stepped, in seconds (ahead positive):
    // for a correction by hand the user's reading less every drift step
    // before it (for a check the fraction it read, likewise), 0 at the
    // install or a setting; for an automatic step (or a folded
    // stretch of them), minus all drift steps up to and including it, which
    // is what skewadj believed the error to be.
    double uncorrected;
};

constexpr int HISTORY_READ = 0;
constexpr int HISTORY_NO_JOURNAL = 1;  /* none beside the information file */
constexpr int HISTORY_UNKNOWN = 2;     /* not a journal this version reads */

struct drift_history {
    std::string path;
    std::vector<history_entry> entries;  /* oldest first, since the last install or setting */
    long manual_count;                   /* corrections by hand in the whole journal */
    long auto_count;                     /* automatic runs that stepped, folded ones included */
    long lines_skipped;                  /* lines not understood, left out */
    // Lines out of time order: dated before the line before them, or alone
    // after the line after them, on the timeline the RTC would have kept
    // unstepped; left out of the history.
    long lines_out_of_order;
    bool has_last;                       /* a line of a kind known was read whole */
    journal_line last;                   /* the last such line: what the last run did */
    // Beside each entry: the settings of the RTC since the history began and
    // before the entry (automatic steps and corrections by hand). Empty
    // where not known: none is counted.
    std::vector<long> settings_before;
    // Beside each entry: the machine's time off since the history began,
    // from the journal's power fields. Empty where no line tells it: every
    // interval then ran.
    std::vector<time_off> off_before;
    // Each stretch the machine was off or asleep, oldest first: between the
    // line before it and the line after, where the journal tells it.
    std::vector<off_stretch> stretches_off;
    history_power power;  /* the power history to the last line, for the present moment */
    bool one_rate;  /* the time off is not fitted: one rate, as before it was known */
    // Seconds the RTC falls behind at each setting: the simulated PC sets it
    // 1 ms after the reading it works from, a second's fraction it loses;
    // the host sets it at the half second and loses none.
    double setting_loss;
    std::size_t start_line;  /* the line the history begins at, the version line 0 */
    double start_factor;     /* the factor that line recorded */
    // Two rates adopted and in force at the last line (from their rate line
    // to a reset, an install or a rate of one rate), as the run takes them.
    bool two_rates_held;
    double held_difference;  /* seconds of correction per second, off minus running */
    double held_share;       /* the usual share of time off, 0 to 1 */
};

// What a setting of the RTC loses on the machine SKEWADJ_MACHINE names.
double machine_setting_loss(const char* machine);

// The journal's path: the information file's with its extension replaced
// by .jnl, or .jnl appended where it has none.
std::string journal_path(const char* inf_file);

// Reads the journal at path, up to but not including line_limit (the
// version line 0); local: the RTC keeps local time.
int read_drift_history(const std::string& path, bool local, drift_history* history,
                       std::size_t line_limit = static_cast<std::size_t>(-1));
