#include "correct/two_rates.h"

#include "journal/journal_path.h"
#include "journal/power_tally.h"
#include "journal/read_journal_line.h"
#include "runtime/stream.h"
#include "textio/format_output.h"
#include "textio/is_finite.h"
#include "timecal/elapsed_seconds.h"
#include "timecal/move_time.h"

namespace {

// A line as the journal's reader keeps one: JOURNAL_LINE_MAX characters, the
// CR of its line end and the NUL after them.
constexpr int TEXT_SIZE = JOURNAL_LINE_MAX + 2;

/* seconds between a line's reading moved by its step and the last
   adjustment the file records: the reading after a step comes a tick or two
   after the step */
constexpr double ADJUST_SLACK = 5.0;

/* the shipped timer's interval, seconds: the longest a machine runs on
   after its last line before it is switched off */
constexpr double TIMER_GAP = 3600.0;

// One line without its line end; false at the end of the file. *whole is
// false for a line the writer never writes: too long, holding a NUL, or
// without its line end.
bool next_line_text(stream* file, char* text, bool* whole) {
    int length = 0;
    bool fits = true;
    int ch = stream_get(file);
    if (ch < 0) return false;
    for (; ch >= 0 && ch != '\n'; ch = stream_get(file)) {
        if (ch == 0 || length == TEXT_SIZE - 1) {
            fits = false;
        } else {
            text[length++] = static_cast<char>(ch);
        }
    }
    if (length > 0 && text[length - 1] == '\r') --length;
    text[length] = '\0';
    *whole = fits && ch == '\n' && length <= JOURNAL_LINE_MAX;
    return true;
}

// The journal walked through, the state of its last adoption: the power
// history since the last automatic adjustment, and a mark from which the
// period's excess so far follows from the record (the excess a correction by
// hand left out of its factor, or none at the period's start; the record's
// total and residue then, and the last adjustment then).
struct rates_walk {
    bool adopted;
    double difference;
    double share;
    bool has_adjust;
    power_tally since_adjust;
    time_record adjusted_at;  /* the line's reading moved by its step */
    double adjust_step;
    time_record period_start;
    bool has_mark;
    double mark_excess;
    double mark_sum;
    time_record mark_adjusted;
};

time_record moved(const time_record* reading, std::int32_t seconds) {
    time_record moment = *reading;
    move_time(&moment, seconds);
    return moment;
}

void adjusted_at(rates_walk* walk, const journal_line* line, std::int32_t step) {
    walk->has_adjust = true;
    power_tally_start(&walk->since_adjust, line);
    walk->adjusted_at = moved(&line->reading, step);
    walk->adjust_step = step;
}

// A new calibration period: its start is the last adjustment too, and
// nothing of it was left out of a factor yet.
void period_begins(rates_walk* walk, const journal_line* line, std::int32_t step) {
    adjusted_at(walk, line, step);
    walk->period_start = walk->adjusted_at;
    walk->has_mark = true;
    walk->mark_excess = 0.0;
    walk->mark_sum = line->total + line->residue;
    walk->mark_adjusted = walk->adjusted_at;
}

// A correction by hand made its factor from the period's total less what
// the two rates owed beyond the factor: that excess follows back from the
// factor it left.
void corrected_by_hand(rates_walk* walk, const journal_line* line) {
    if (!walk->has_mark) return;
    time_record corrected = moved(&line->reading, line->step);
    walk->has_mark = true;
    walk->mark_excess = line->total - line->factor * elapsed_seconds(&walk->period_start, &corrected);
    walk->mark_sum = line->total + line->residue;
    walk->mark_adjusted = walk->adjusted_at;
}

// Each line of a known kind, in order: the rate lines and the lines that
// end an adoption, the lines from which the time since the last automatic
// adjustment runs, and every other line, which tells the power history.
void take(rates_walk* walk, const journal_line* line) {
    switch (line->kind) {
    case JOURNAL_INSTALL:
    case JOURNAL_RESET:
        walk->adopted = false;
        period_begins(walk, line, 0);
        return;
    case JOURNAL_RATE:
        walk->adopted = line->has_rates;
        walk->difference = line->rate_difference;
        walk->share = line->share_off;
        period_begins(walk, line, 0);
        return;
    case JOURNAL_SETTING:
        period_begins(walk, line, line->step);
        return;
    case JOURNAL_AUTO:
        adjusted_at(walk, line, line->step);
        return;
    case JOURNAL_FOLD:
        /* its reading the last automatic run's; its step theirs together */
        adjusted_at(walk, line, 0);
        return;
    case JOURNAL_MANUAL:
        corrected_by_hand(walk, line);
        break;
    default:
        break;
    }
    if (walk->has_adjust) power_tally_add(&walk->since_adjust, line);
}

// The journal from its start; its lines that do not read passed over, as a
// damaged journal's are. False when it cannot be read to its end.
bool walk_journal(stream* file, rates_walk* walk) {
    if (stream_seek(file, 0) != 0) return false;
    char text[TEXT_SIZE];
    bool whole = false;
    journal_line line = {};
    while (next_line_text(file, text, &whole)) {
        if (!whole || !read_journal_line(text, &line) || line.kind == JOURNAL_UNKNOWN) continue;
        take(walk, &line);
    }
    return stream_read_failed(file) == 0;
}

double magnitude(double value) { return value < 0.0 ? -value : value; }

}  // namespace

void sum_two_rates(journal_state* journal, const inf_record* record, const journal_line* present,
                   two_rates_sum* sum) {
    *sum = two_rates_sum{};
    if (journal->file == nullptr) return;
    rates_walk walk = {};
    bool read = walk_journal(journal->file, &walk);
    if (!walk.adopted) return;
    sum->outcome = TWO_RATES_UNTOLD;
    sum->difference = walk.difference;
    sum->share = walk.share;
    if (journal->damaged || !read) {
        sum->outcome = TWO_RATES_DAMAGED;
        return;
    }
    // The journal must tell the record's last adjustment: else lines were
    // lost, or the file is not the journal's.
    double apart = elapsed_seconds(&walk.adjusted_at, &record->last_adjust);
    if (!walk.has_adjust || magnitude(apart) > ADJUST_SLACK + magnitude(walk.adjust_step)) return;

    power_span span = {};
    power_tally_end(&walk.since_adjust, present, &span);
    // The part that no line tells (a boot's end with no shutdown line): the
    // machine ran on for up to the timer's interval after its last line,
    // as likely at any moment of it, and was off for the rest, as the fit
    // takes it.
    double tail = span.unknown_s < TIMER_GAP ? span.unknown_s : TIMER_GAP;
    double off = span.known ? span.off_s + span.unknown_s - tail / 2.0 : 0.0;
    double elapsed = elapsed_seconds(&record->last_adjust, &present->reading);
    double since_adjust = walk.difference * (off - walk.share * elapsed);
    if (!is_finite(since_adjust)) return;
    sum->outcome = TWO_RATES_HELD;
    sum->since_adjust = since_adjust;
    if (!walk.has_mark) return;
    // What the automatic runs since the mark earned beyond the factor over
    // their times: the record's total and residue grew by all they earned.
    double earned = (record->adj_total + record->adj_residue) - walk.mark_sum;
    double prior = walk.mark_excess + earned -
                   record->adj_factor * elapsed_seconds(&walk.mark_adjusted, &record->last_adjust);
    if (!is_finite(prior)) return;
    sum->has_period = true;
    sum->over_period = prior + since_adjust;
}

void tell_two_rates_fallback(const char* inf_file, two_rates_outcome outcome) {
    if (outcome != TWO_RATES_DAMAGED && outcome != TWO_RATES_UNTOLD) return;
    char name[JOURNAL_PATH_SIZE];
    if (!journal_path(inf_file, ".jnl", name)) return;
    stream_print(std_err, "Two rates adopted, but journal '%s' %s: this run corrects by the file's factor alone.\n",
                 name,
                 outcome == TWO_RATES_DAMAGED ? "is damaged" : "does not tell the time off since the last adjustment");
}
