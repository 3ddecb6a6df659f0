/*
 * Turns the text journal kept beside an information file into a list of corrections, each with the
 * error the RTC would have shown had nothing been corrected since the install. journal_path
 * derives the journal's name. read_drift_history loads the whole file, checks its first line and
 * walks the records in order, splitting each with fields_of and checking it with whole_number and
 * reading_seconds. Order matters, because sums carried from line to line give an entry its value.
 */
#include "drift_history.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr const char* VERSION_LINE = "skewadj journal 1";
constexpr int FIELDS = 9;  /* KIND DATE TIME STEP FACTOR RESIDUE TOTAL RUNS AUTOSECONDS */

// The whole text must be used up: "12" passes, while "" and "12x" fail. *value is written even on
// failure, so use it only after a true result.
bool whole_number(const char* text, long* value) {
    char* end = nullptr;
    *value = std::strtol(text, &end, 10);
    return end != text && *end == '\0';
}

// YYYY-MM-DD and HH:MM:SS.mmm, in seconds since 1970 on the RTC's timescale.
bool reading_seconds(const char* date, const char* time, bool local, double* seconds) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
    char tail = '\0';
    // The trailing %c catches leftovers: "2024-03-05x" converts four items instead of three and is
    // refused.
    if (std::sscanf(date, "%4d-%2d-%2d%c", &year, &month, &day, &tail) != 3) return false;
    if (std::sscanf(time, "%2d:%2d:%2d.%3d%c", &hour, &minute, &second, &millis, &tail) != 4) return false;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) return false;
    tm broken = {};
    broken.tm_year = year - 1900;
    broken.tm_mon = month - 1;
    broken.tm_mday = day;
    broken.tm_hour = hour;
    broken.tm_min = minute;
    broken.tm_sec = second;
    broken.tm_isdst = -1;
    *seconds = static_cast<double>(local ? mktime(&broken) : timegm(&broken)) + millis / 1000.0;
    return true;
}

std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    // The test is <= so that an empty line still gives one empty field, which lets the caller take
    // front() without a check. Two blanks in a row give an empty field between them.
    while (start <= line.size()) {
        std::size_t blank = line.find(' ', start);
        if (blank == std::string::npos) blank = line.size();
        fields.push_back(line.substr(start, blank - start));
        start = blank + 1;
    }
    return fields;
}

}  // namespace

std::string journal_path(const char* inf_file) {
    std::string path(inf_file);
    std::size_t name = path.find_last_of("/\\");
    name = name == std::string::npos ? 0 : name + 1;
    std::size_t dot = path.find_last_of('.');
    bool upper = path.find_first_of("abcdefghijklmnopqrstuvwxyz", name) == std::string::npos &&
                 path.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ", name) != std::string::npos;
    const char* extension = upper ? ".JNL" : ".jnl";
    // A dot before the name belongs to a directory: "/a.d/clock" becomes "/a.d/clock.jnl", while
    // "/a.d/clock.inf" loses its old ending first.
    if (dot == std::string::npos || dot < name) return path + extension;
    return path.substr(0, dot) + extension;
}

int read_drift_history(const std::string& path, bool local, drift_history* history) {
    *history = {};
    history->path = path;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return HISTORY_NO_JOURNAL;
    std::string text;
    char block[4096];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
    static_cast<void>(std::fclose(file));

    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        /* a last line without its end was cut short by a crash: not a record */
        if (end == std::string::npos) {
            ++history->lines_skipped;
            break;
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    if (lines.empty() || lines.front() != VERSION_LINE) return HISTORY_UNKNOWN;

    /* drift steps since the last install: automatic ones from the running
       total, those by hand summed here */
    long auto_before = 0;
    long auto_at_install = 0;
    long manual_steps = 0;
    for (std::size_t index = 1; index < lines.size(); ++index) {
        std::vector<std::string> fields = fields_of(lines[index]);
        const std::string& kind = fields.front();
        // Lines of an unknown kind are passed over silently; lines_skipped counts known kinds that
        // cannot be parsed, and a cut last line.
        bool known = kind == "install" || kind == "reset" || kind == "manual" || kind == "auto" ||
                     kind == "hour" || kind == "fold";
        if (kind == "intent") continue;
        if (!known) continue;
        long step = 0;
        long runs = 0;
        long auto_seconds = 0;
        double at = 0.0;
        if (fields.size() < FIELDS || !whole_number(fields[3].c_str(), &step) ||
            !whole_number(fields[7].c_str(), &runs) || !whole_number(fields[8].c_str(), &auto_seconds) ||
            !reading_seconds(fields[1].c_str(), fields[2].c_str(), local, &at)) {
            ++history->lines_skipped;
            continue;
        }
        history->auto_count = runs;
        std::string when = fields[1] + " " + fields[2].substr(0, 8);
        if (kind == "install") {
            history->entries.clear();
            auto_at_install = auto_seconds;
            manual_steps = 0;
        } else if (kind == "manual") {
            ++history->manual_count;
            double drift_steps = static_cast<double>(auto_before - auto_at_install + manual_steps);
            // -step is the error found at that moment, and the steps already made are taken off
            // it. With 3 s of automatic steps since the install and a step of -5 by hand, the RTC
            // was 5 ahead, of which 3 were put there, so 2 is recorded. manual_steps grows only
            // afterwards, or this step would count twice.
            history->entries.push_back({ENTRY_MANUAL, when, at, step, static_cast<double>(-step) - drift_steps});
            manual_steps += step;
        } else if (kind == "auto" && step != 0) {
            // The total on this line already includes this step. Going on from 3 automatic and -5
            // by hand, a step of +1 makes the sum -1 and the entry +1.
            double drift_steps = static_cast<double>(auto_seconds - auto_at_install + manual_steps);
            history->entries.push_back({ENTRY_AUTO, when, at, step, -drift_steps});
        }
        auto_before = auto_seconds;
    }
    return HISTORY_READ;
}
