// skewadj-sim: makes and examines the simulated PCs that skewadj runs on with
// SKEWADJ_MACHINE=sim:PATH.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "machine/sim_calendar.h"
#include "machine/sim_state.h"
#include "machine/sim_state_file.h"

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_ERROR = 2;

constexpr const char* USAGE =
    "Usage: skewadj-sim COMMAND PATH [OPTIONS]\n"
    "Makes and examines simulated PCs for skewadj (SKEWADJ_MACHINE=sim:PATH).\n"
    "\n"
    "  new PATH [--at TIME] [--drift PPM] [--dos-drift PPM] [--offset SECONDS]\n"
    "      make a new PC: true time TIME (default: UTC now), both clocks at true\n"
    "      time plus SECONDS, the RTC gaining PPM millionths (the DOS clock as the\n"
    "      RTC unless --dos-drift)\n"
    "  advance PATH DURATION\n"
    "      move true time on by DURATION, each clock by its own rate\n"
    "  set PATH [--rtc TIME] [--dos TIME] [--drift PPM] [--dos-drift PPM]\n"
    "           [--stopped yes|no] [--fail rtc-read|rtc-set|dos-set|none]\n"
    "      change the PC as told\n"
    "  show PATH\n"
    "      print the true time, both clocks and their errors\n"
    "  log PATH [--clear]\n"
    "      print every request made of the PC, oldest first; --clear empties it\n"
    "\n"
    "TIME is YYYY-MM-DD HH:MM:SS[.mmm]. DURATION is a number followed by ms, s, m,\n"
    "h or d (250ms, 90s, 1.5d). PPM and SECONDS may be negative and fractional.\n";

// A standard error stream that cannot be written leaves nothing more to tell:
// the exit code still says the run failed.
[[noreturn]] void fail(const std::string& message) {
    static_cast<void>(std::fprintf(stderr, "skewadj-sim: %s\n", message.c_str()));
    std::exit(EXIT_ERROR);
}

// A decimal number with at most `decimals` digits after the point, scaled by
// 10^decimals. Returns false for any other form or a value too large to hold.
bool parse_scaled(const char* text, int decimals, bool signed_allowed, std::int64_t* value) {
    const char* cursor = text;
    bool negative = false;
    if (signed_allowed && (*cursor == '-' || *cursor == '+')) {
        negative = *cursor == '-';
        ++cursor;
    }
    std::int64_t result = 0;
    int whole_digits = 0;
    while (*cursor >= '0' && *cursor <= '9') {
        if (++whole_digits > 18 - decimals) return false;
        result = result * 10 + (*cursor - '0');
        ++cursor;
    }
    int fraction_digits = 0;
    if (*cursor == '.') {
        ++cursor;
        while (*cursor >= '0' && *cursor <= '9') {
            if (++fraction_digits > decimals) return false;
            result = result * 10 + (*cursor - '0');
            ++cursor;
        }
        if (fraction_digits == 0) return false;
    }
    if (whole_digits == 0 || *cursor != '\0') return false;
    for (int index = fraction_digits; index < decimals; ++index) result *= 10;
    *value = negative ? -result : result;
    return true;
}

std::int64_t parse_time_argument(const char* text) {
    std::int64_t ms = 0;
    if (!sim_parse_time(text, &ms)) {
        fail(std::string("invalid time '") + text + "' (want YYYY-MM-DD HH:MM:SS[.mmm], a date that exists).");
    }
    return ms;
}

std::int64_t parse_drift_argument(const char* text) {
    std::int64_t uppm = 0;
    if (!parse_scaled(text, 6, true, &uppm) || uppm < SIM_DRIFT_MIN_UPPM || uppm > SIM_DRIFT_MAX_UPPM) {
        fail(std::string("invalid drift '") + text + "' (want ppm above -1000000, up to 6 decimals).");
    }
    return uppm;
}

std::int64_t parse_duration_argument(const char* text) {
    struct unit {
        const char* suffix;
        std::int64_t ms;
    };
    constexpr unit units[] = {{"ms", 1}, {"s", 1000}, {"m", 60000}, {"h", 3600000}, {"d", 86400000}};
    std::string whole = text;
    for (const unit& candidate : units) {
        std::size_t length = std::strlen(candidate.suffix);
        if (whole.size() <= length || whole.compare(whole.size() - length, length, candidate.suffix) != 0) continue;
        std::string number = whole.substr(0, whole.size() - length);
        if (number.back() == 'm' || number.back() == 's') continue;
        std::int64_t scaled = 0;
        // Nine decimals cover a nanosecond of a day; the duration must come to whole milliseconds.
        if (!parse_scaled(number.c_str(), 9, false, &scaled)) break;
        __int128 nano_ms = static_cast<__int128>(scaled) * candidate.ms;
        if (nano_ms % 1000000000 != 0) {
            fail(std::string("invalid duration '") + text + "' (not a whole number of milliseconds).");
        }
        return static_cast<std::int64_t>(nano_ms / 1000000000);
    }
    fail(std::string("invalid duration '") + text + "' (want a number followed by ms, s, m, h or d).");
}

std::int64_t parse_offset_argument(const char* text) {
    std::int64_t ms = 0;
    if (!parse_scaled(text, 3, true, &ms)) {
        fail(std::string("invalid offset '") + text + "' (want seconds, up to 3 decimals).");
    }
    return ms;
}

bool parse_yes_no(const char* text) {
    if (std::strcmp(text, "yes") == 0) return true;
    if (std::strcmp(text, "no") == 0) return false;
    fail(std::string("invalid value '") + text + "' for --stopped (want yes or no).");
}

sim_fault parse_fault_argument(const char* text) {
    sim_fault fault = SIM_FAIL_NONE;
    if (!sim_fault_from_name(text, &fault)) {
        fail(std::string("invalid fault '") + text + "' (want rtc-read, rtc-set, dos-set or none).");
    }
    return fault;
}

std::int64_t host_utc_now_ms() {
    timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm broken = {};
    ::gmtime_r(&now.tv_sec, &broken);
    sim_datetime time = {broken.tm_year + 1900LL, broken.tm_mon + 1, broken.tm_mday, broken.tm_hour,
                         broken.tm_min, broken.tm_sec, static_cast<int>(now.tv_nsec / 1000000)};
    return sim_ms_from_datetime(&time);
}

// "+2.150": seconds with three decimals and a sign.
std::string error_text(std::int64_t ms) {
    char text[48];
    std::int64_t magnitude = ms < 0 ? -ms : ms;
    static_cast<void>(std::snprintf(text, sizeof text, "%c%lld.%03lld", ms < 0 ? '-' : '+',
                                    static_cast<long long>(magnitude / 1000),
                                    static_cast<long long>(magnitude % 1000)));
    return text;
}

// The options after PATH, as name and value pairs, each name one of `known`.
struct option_walk {
    int argc;
    char** argv;
    int next;
    const char* command;
};

bool next_option(option_walk* walk, const char* const* known, const char** name, const char** value) {
    if (walk->next >= walk->argc) return false;
    const char* given = walk->argv[walk->next];
    for (const char* const* candidate = known; *candidate != nullptr; ++candidate) {
        if (std::strcmp(given, *candidate) != 0) continue;
        if (walk->next + 1 >= walk->argc) fail(std::string("option '") + given + "' needs a value.");
        *name = given;
        *value = walk->argv[walk->next + 1];
        walk->next += 2;
        return true;
    }
    fail(std::string("unknown argument '") + given + "' for " + walk->command + ".");
}

struct locked_state {
    const char* path;
    int lock_fd;
    sim_state state;
};

void open_state(const char* path, locked_state* opened) {
    std::string reason;
    opened->path = path;
    if (!sim_lock_and_read(path, &opened->lock_fd, &opened->state, &reason)) {
        fail(std::string(path) + ": " + reason + ".");
    }
}

void save_state(locked_state* opened) {
    std::string reason;
    if (!sim_write(opened->path, &opened->state, &reason)) fail(std::string(opened->path) + ": " + reason + ".");
    sim_unlock(opened->lock_fd);
}

int command_new(int argc, char** argv) {
    const char* path = argv[2];
    constexpr const char* known[] = {"--at", "--drift", "--dos-drift", "--offset", nullptr};
    option_walk walk = {argc, argv, 3, "new"};
    std::int64_t at_ms = 0;
    bool at_given = false;
    std::int64_t drift = 0;
    std::int64_t dos_drift = 0;
    bool dos_drift_given = false;
    std::int64_t offset_ms = 0;
    const char* name = nullptr;
    const char* value = nullptr;
    while (next_option(&walk, known, &name, &value)) {
        if (std::strcmp(name, "--at") == 0) {
            at_ms = parse_time_argument(value);
            at_given = true;
        } else if (std::strcmp(name, "--drift") == 0) {
            drift = parse_drift_argument(value);
        } else if (std::strcmp(name, "--dos-drift") == 0) {
            dos_drift = parse_drift_argument(value);
            dos_drift_given = true;
        } else {
            offset_ms = parse_offset_argument(value);
        }
    }
    if (!at_given) at_ms = host_utc_now_ms();
    sim_state state = {};
    state.true_ms = at_ms;
    state.rtc = {at_ms + offset_ms, 0, at_ms, drift, false};
    state.dos = {at_ms + offset_ms, 0, at_ms, dos_drift_given ? dos_drift : drift, false};
    state.fail = SIM_FAIL_NONE;
    std::string reason;
    if (!sim_create(path, &state, &reason)) fail(std::string(path) + ": " + reason + ".");
    return EXIT_OK;
}

int command_advance(int argc, char** argv) {
    if (argc < 4) fail("advance needs DURATION.");
    if (argc > 4) fail(std::string("unknown argument '") + argv[4] + "' for advance.");
    std::int64_t duration = parse_duration_argument(argv[3]);
    locked_state opened = {};
    open_state(argv[2], &opened);
    sim_datetime last = {SIM_LAST_YEAR, 12, 31, 23, 59, 59, 999};
    if (duration > sim_ms_from_datetime(&last) - opened.state.true_ms) {
        fail(std::string("advance ") + argv[3] + " goes past the year " + std::to_string(SIM_LAST_YEAR) + ".");
    }
    // Each clock reads from its anchor, so moving true time moves every clock by its rate.
    opened.state.true_ms += duration;
    save_state(&opened);
    return EXIT_OK;
}

int command_set(int argc, char** argv) {
    constexpr const char* known[] = {"--rtc", "--dos", "--drift", "--dos-drift", "--stopped", "--fail", nullptr};
    option_walk walk = {argc, argv, 3, "set"};
    const char* name = nullptr;
    const char* value = nullptr;
    // Every value is checked before the state is touched.
    while (next_option(&walk, known, &name, &value)) {
        if (std::strcmp(name, "--rtc") == 0 || std::strcmp(name, "--dos") == 0) parse_time_argument(value);
        if (std::strcmp(name, "--drift") == 0 || std::strcmp(name, "--dos-drift") == 0) parse_drift_argument(value);
        if (std::strcmp(name, "--stopped") == 0) parse_yes_no(value);
        if (std::strcmp(name, "--fail") == 0) parse_fault_argument(value);
    }
    locked_state opened = {};
    open_state(argv[2], &opened);
    sim_state* state = &opened.state;
    std::int64_t now = state->true_ms;
    walk.next = 3;
    while (next_option(&walk, known, &name, &value)) {
        if (std::strcmp(name, "--rtc") == 0) {
            sim_clock_set(&state->rtc, now, parse_time_argument(value), 0);
        } else if (std::strcmp(name, "--dos") == 0) {
            sim_clock_set(&state->dos, now, parse_time_argument(value), 0);
        } else if (std::strcmp(name, "--drift") == 0) {
            sim_clock_reanchor(&state->rtc, now);
            state->rtc.drift_uppm = parse_drift_argument(value);
        } else if (std::strcmp(name, "--dos-drift") == 0) {
            sim_clock_reanchor(&state->dos, now);
            state->dos.drift_uppm = parse_drift_argument(value);
        } else if (std::strcmp(name, "--stopped") == 0) {
            sim_clock_reanchor(&state->rtc, now);
            state->rtc.stopped = parse_yes_no(value);
        } else {
            state->fail = parse_fault_argument(value);
        }
    }
    save_state(&opened);
    return EXIT_OK;
}

int command_show(int argc, char** argv) {
    if (argc > 3) fail(std::string("unknown argument '") + argv[3] + "' for show.");
    locked_state opened = {};
    open_state(argv[2], &opened);
    const sim_state* state = &opened.state;
    std::int64_t rtc = sim_clock_ms(&state->rtc, state->true_ms);
    std::int64_t dos = sim_clock_ms(&state->dos, state->true_ms);
    std::printf("true %s\n", sim_time_text(state->true_ms).c_str());
    std::printf("rtc %s\n", sim_time_text(rtc).c_str());
    std::printf("dos %s\n", sim_time_text(dos).c_str());
    std::printf("rtc-error %s\n", error_text(rtc - state->true_ms).c_str());
    std::printf("dos-error %s\n", error_text(dos - state->true_ms).c_str());
    std::printf("rtc-state %s\n", state->rtc.stopped ? "stopped" : "running");
    sim_unlock(opened.lock_fd);
    return EXIT_OK;
}

int command_log(int argc, char** argv) {
    bool clear = false;
    for (int index = 3; index < argc; ++index) {
        if (std::strcmp(argv[index], "--clear") != 0 || clear) {
            fail(std::string("unknown argument '") + argv[index] + "' for log.");
        }
        clear = true;
    }
    locked_state opened = {};
    open_state(argv[2], &opened);
    for (const sim_log_entry& entry : opened.state.log) std::printf("%s\n", sim_log_line(&entry).c_str());
    if (std::fflush(stdout) != 0) fail("cannot write the log.");
    if (!clear) {
        sim_unlock(opened.lock_fd);
        return EXIT_OK;
    }
    opened.state.log.clear();
    save_state(&opened);
    return EXIT_OK;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        if (std::fputs(USAGE, stdout) == EOF || std::fflush(stdout) != 0) fail("cannot write the standard output.");
        return EXIT_OK;
    }
    if (argc < 2) {
        static_cast<void>(std::fputs(USAGE, stderr));
        return EXIT_ERROR;
    }
    struct command {
        const char* name;
        int (*run)(int, char**);
    };
    constexpr command commands[] = {{"new", command_new},   {"advance", command_advance}, {"set", command_set},
                                    {"show", command_show}, {"log", command_log}};
    for (const command& candidate : commands) {
        if (std::strcmp(argv[1], candidate.name) != 0) continue;
        if (argc < 3) fail(std::string(candidate.name) + " needs PATH. Try 'skewadj-sim --help'.");
        int code = candidate.run(argc, argv);
        if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) fail("cannot write the standard output.");
        return code;
    }
    fail(std::string("unknown command '") + argv[1] + "'. Try 'skewadj-sim --help'.");
}
