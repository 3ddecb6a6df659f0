#include "model/drift_history.h"

#include <cstdio>
#include <cstring>

#include "journal/journal_line.h"
#include "journal/journal_path.h"
#include "journal/read_journal_line.h"
#include "model/formatted.h"
#include "model/status_facts.h"

namespace {

std::string reading_text(const journal_line* line) {
    const time_record& time = line->reading;
    return formatted("%04d-%02d-%02d %02d:%02d:%02d", time.tm_year + 1900, time.tm_mon + 1, time.tm_mday, time.tm_hour,
                     time.tm_min, time.tm_sec);
}

// The entry of a line that begins the history again.
int start_kind(journal_kind kind) {
    return kind == JOURNAL_INSTALL ? ENTRY_INSTALL : kind == JOURNAL_RATE ? ENTRY_RATE : ENTRY_SETTING;
}

}  // namespace

std::string journal_path(const char* inf_file) {
    char path[JOURNAL_PATH_SIZE];
    /* a path too long for the journal has none beside it */
    if (!::journal_path(inf_file, ".jnl", path)) return "";
    return path;
}

namespace {

// The file's lines, their CR LF or LF ends removed; a last line without its
// end was cut short by a crash and is no record. False where the file does
// not open or a read of it fails: what was read before the failure would
// pass for a short journal.
bool read_lines(const std::string& path, std::vector<std::string>* lines, long* skipped) {
    std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::string text;
    char block[4096];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
    bool failed = std::ferror(file) != 0;
    static_cast<void>(std::fclose(file));
    if (failed) return false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            ++*skipped;
            break;
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines->push_back(line);
        start = end + 1;
    }
    return true;
}

}  // namespace

double machine_setting_loss(const char* machine) {
    return machine != nullptr && std::strncmp(machine, "sim:", 4) == 0 ? 0.001 : 0.0;
}

namespace {

// What the lines so far have moved since the last install or setting.
struct history_totals {
    /* drift steps: automatic ones from the running total, those by hand summed here */
    long auto_before;
    long auto_at_install;
    long manual_steps;
    /* the RTC's settings: automatic steps from the running count of them,
       those by hand counted here */
    long runs_before;
    long runs_at_install;
    long manual_settings;
};

long settings_so_far(const history_totals* totals) {
    return totals->runs_before - totals->runs_at_install + totals->manual_settings;
}

// Whether a line begins the history again: the install, a setting, and a
// rate put into the file after a confirmed change. Two rates adopted are no
// new line: the machine's rates are those the readings before told, and the
// fit goes on from them, so that the next correction by hand is weighed
// with all of them and not against the few days since the adoption; only
// where no line before began the history (a journal begun again) does it.
bool begins_history(const journal_line* line, const drift_history* history) {
    return line->kind == JOURNAL_INSTALL || line->kind == JOURNAL_SETTING ||
           (line->kind == JOURNAL_RATE && (!line->has_rates || history->entries.empty()));
}

// The adoption of two rates a line begins or ends, as the automatic run
// reads the journal.
void hold_two_rates(const journal_line* line, drift_history* history) {
    if (line->kind == JOURNAL_INSTALL || line->kind == JOURNAL_RESET) history->two_rates_held = false;
    if (line->kind != JOURNAL_RATE) return;
    history->two_rates_held = line->has_rates;
    history->held_difference = line->rate_difference;
    history->held_share = line->share_off;
}

void add_entry(const journal_line* line, double at, history_totals* totals, drift_history* history) {
    long step = line->step;
    if (begins_history(line, history)) {
        /* the clock set right, or a new rate taken: a new line from no error */
        history->entries.clear();
        history->settings_before.clear();
        *totals = {totals->auto_before, line->auto_seconds, 0, totals->runs_before, line->runs, 0};
        history->entries.push_back({start_kind(line->kind), reading_text(line), at, step, 0.0});
        /* what a setting's own step loses is within the reading it starts from */
        history->settings_before.push_back(0);
    } else if (line->kind == JOURNAL_MANUAL) {
        ++history->manual_count;
        double drift_steps = static_cast<double>(totals->auto_before - totals->auto_at_install + totals->manual_steps);
        history->entries.push_back(
            {ENTRY_MANUAL, reading_text(line), at, step, static_cast<double>(-step) - drift_steps});
        history->settings_before.push_back(settings_so_far(totals));
        totals->manual_steps += step;
        totals->manual_settings += step != 0 ? 1 : 0;
    } else if (line->kind == JOURNAL_CHECK) {
        /* its total's place holds the correction it read; nothing was stepped */
        double drift_steps = static_cast<double>(totals->auto_before - totals->auto_at_install + totals->manual_steps);
        history->entries.push_back({ENTRY_CHECK, reading_text(line), at, 0, -line->total - drift_steps});
        history->settings_before.push_back(settings_so_far(totals));
    } else if ((line->kind == JOURNAL_AUTO || line->kind == JOURNAL_FOLD) && step != 0) {
        double drift_steps = static_cast<double>(line->auto_seconds - totals->auto_at_install + totals->manual_steps);
        history->entries.push_back(
            {line->kind == JOURNAL_AUTO ? ENTRY_AUTO : ENTRY_FOLD, reading_text(line), at, step, -drift_steps});
        history->settings_before.push_back(settings_so_far(totals));
    }
    totals->auto_before = line->auto_seconds;
    totals->runs_before = line->runs;
}

}  // namespace

namespace {

/* seconds a line may read earlier than the one before it: the RTC is read at
   its tick, a setting of the simulated PC loses a millisecond */
constexpr double ORDER_TOLERANCE = 2.0;

// Whether the line has a place in time: an intent and an undone step are
// dated with the step they name, and a kind not known tells nothing.
bool is_timed(journal_kind kind) {
    return kind != JOURNAL_UNKNOWN && kind != JOURNAL_INTENT && kind != JOURNAL_UNDONE;
}

// A timed line's place on the uncorrected timeline: the RTC's reading with
// every automatic and hour step before it taken back, so that a clock
// stepped back an hour reads on from where it was; where a correction by
// hand (or a setting) left the clock, after its own step.
struct line_time {
    double read;  /* as the line read the clock */
    double left;  /* as it left it */
};

std::vector<line_time> uncorrected_times(const std::vector<journal_line>& lines, bool local) {
    std::vector<line_time> times(lines.size(), line_time{0.0, 0.0});
    double stepped = 0.0;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const journal_line& line = lines[index];
        if (!is_timed(line.kind)) continue;
        bool by_hand = line.kind == JOURNAL_MANUAL || line.kind == JOURNAL_SETTING;
        double read = epoch_seconds(&line.reading, local) - stepped;
        /* a fold is dated at the last of its runs: its steps were made by then */
        if (line.kind == JOURNAL_FOLD) read -= line.step;
        times[index] = {read, by_hand ? read + line.step : read};
        if (!by_hand) stepped += line.step;
    }
    return times;
}

// The later of where a line read the clock and where it left it: a clock
// set back by other means is dated early, and its setting puts it right.
double latest(const line_time* time) { return time->read > time->left ? time->read : time->left; }

// The lines out of time order: one dated before where the line kept before
// it left the clock, or one alone after the line after it while that one
// goes on from the line before (a date far ahead, as 9999-12-31, leaves the
// lines after it in order). Compared beyond the tolerance, and from where
// each line left the clock: a correction by hand that set it back is
// followed by lines that read earlier than it did.
std::vector<bool> out_of_order(const std::vector<journal_line>& lines, bool local) {
    std::vector<line_time> times = uncorrected_times(lines, local);
    std::vector<bool> out(lines.size(), false);
    bool has_kept = false;
    double kept = 0.0;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (!is_timed(lines[index].kind)) continue;
        std::size_t next = index + 1;
        while (next < lines.size() && !is_timed(lines[next].kind)) ++next;
        bool before_kept = has_kept && latest(&times[index]) < kept - ORDER_TOLERANCE;
        bool alone_ahead = next < lines.size() && times[index].left > latest(&times[next]) + ORDER_TOLERANCE &&
                           (!has_kept || latest(&times[next]) >= kept - ORDER_TOLERANCE);
        if (before_kept || alone_ahead) {
            out[index] = true;
            continue;
        }
        has_kept = true;
        kept = times[index].left;
    }
    return out;
}

}  // namespace

int read_drift_history(const std::string& path, bool local, drift_history* history, std::size_t line_limit) {
    *history = {};
    history->path = path;
    std::vector<std::string> texts;
    if (!read_lines(path, &texts, &history->lines_skipped)) return HISTORY_NO_JOURNAL;
    if (texts.empty() || journal_version_of(texts.front().c_str()) == 0) return HISTORY_UNKNOWN;

    std::vector<journal_line> lines;
    std::vector<std::size_t> line_numbers;  /* each line's place among the texts */
    for (std::size_t index = 1; index < texts.size() && index < line_limit; ++index) {
        journal_line line = {};
        /* unread as skewadj leaves it unread: too long, holding a NUL, out of its form */
        const std::string& text = texts[index];
        if (text.size() > JOURNAL_LINE_MAX || text.find('\0') != std::string::npos ||
            !read_journal_line(text.c_str(), &line)) {
            ++history->lines_skipped;
            continue;
        }
        lines.push_back(line);
        line_numbers.push_back(index);
    }
    std::vector<bool> out = out_of_order(lines, local);
    history_totals totals = {};
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const journal_line& line = lines[index];
        if (line.kind != JOURNAL_UNKNOWN) {
            history->has_last = true;
            history->last = line;
        }
        if (out[index]) {
            ++history->lines_out_of_order;
            continue;
        }
        double at = epoch_seconds(&line.reading, local) + line.phase_ms / 1000.0;
        bool starts = begins_history(&line, history);
        /* every line tells the machine's power, an intent's boot as well */
        if (starts) {
            history_power_start(&history->power, &line, at);
            history->off_before.clear();
            history->stretches_off.clear();
        } else {
            history_power_add(&history->power, &line, at, &history->stretches_off);
        }
        hold_two_rates(&line, history);
        /* an intent or an undone step moved nothing the totals do not tell */
        if (!is_timed(line.kind)) continue;
        history->auto_count = line.runs;
        add_entry(&line, at, &totals, history);
        history->off_before.resize(history->entries.size(), history->power.told);
        if (starts) {
            history->start_line = line_numbers[index];
            history->start_factor = line.factor;
        }
    }
    /* a history whose time off is partly lost is fitted as one rate, as before the time off was told */
    if (history->power.lost) {
        history->off_before.clear();
        history->stretches_off.clear();
    }
    return HISTORY_READ;
}
