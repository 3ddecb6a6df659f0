/*
 * Turns the simulator's command line into a sim_arguments, or into one message saying what is
 * wrong with it. The first word picks the command, the next is the path, and the rest goes to the
 * parser of that command. The options of new and set are walked as name and value pairs, each
 * value going through a parser of its own kind: new fills single fields, set appends to a list in
 * the order given. Numbers are read as scaled integers, never as floating point, so decimal
 * fractions stay exact. After a false return the result may be partly filled and only the message
 * counts.
 */
#include "sim_arguments.h"

#include <cstring>

#include "machine/sim/sim_calendar.h"

namespace {

// Too large is kept apart from malformed because the offset parser words the two differently;
// drift and temperature refuse both alike.
enum scaled_outcome { SCALED_OK, SCALED_MALFORMED, SCALED_TOO_LARGE };

// The digits after a point at *cursor, if there is one, appended to *result
// and counted in *fraction_digits; false for a point with no digit after it
// or more digits than decimals.
bool read_fraction(const char** cursor, int decimals, std::int64_t* result, int* fraction_digits) {
    if (**cursor != '.') return true;
    ++*cursor;
    for (; **cursor >= '0' && **cursor <= '9'; ++*cursor) {
        // The digit is counted before it is appended, so the first one too many ends the reading.
        // Zeros count as well: with 3 decimals "1.0000" is refused.
        if (++*fraction_digits > decimals) return false;
        *result = *result * 10 + (**cursor - '0');
    }
    // Reached only after a point, so a count of 0 means a bare point, as in "5.".
    return *fraction_digits != 0;
}

// A decimal number with at most `decimals` digits after the point, scaled by
// 10^decimals. A well-formed number whose scaled value needs more than 18
// digits is too large.
scaled_outcome parse_scaled(const char* text, int decimals, bool signed_allowed, std::int64_t* value) {
    // For "-12.5" with 3 decimals the digits give 125 with one fraction digit, two more tens make
    // 12500, and the sign goes on last: -12500.
    const char* cursor = text;
    bool negative = false;
    if (signed_allowed && (*cursor == '-' || *cursor == '+')) {
        negative = *cursor == '-';
        ++cursor;
    }
    const char* digits_start = cursor;
    std::int64_t result = 0;
    int whole_digits = 0;
    bool too_large = false;
    while (*cursor >= '0' && *cursor <= '9') {
        // Leading zeros do not count towards the limit, so "0007" has one whole digit.
        if (result != 0 || *cursor != '0') ++whole_digits;
        // With 3 decimals, 15 whole digits are allowed. Whole and fraction together then stay
        // below 10^18, which fits in 64 bits.
        if (whole_digits > 18 - decimals) too_large = true;
        // Past the limit the value stops growing, but the cursor still moves on, so that the rest
        // of the text is checked too.
        if (!too_large) result = result * 10 + (*cursor - '0');
        ++cursor;
    }
    bool any_whole = cursor != digits_start;
    int fraction_digits = 0;
    if (!read_fraction(&cursor, decimals, &result, &fraction_digits)) return SCALED_MALFORMED;
    // A number needs a digit before its point, so ".5" is malformed. This test comes before the
    // one for size: a very long number followed by a letter is malformed, not too large.
    if (!any_whole || *cursor != '\0') return SCALED_MALFORMED;
    if (too_large) return SCALED_TOO_LARGE;
    // Fills up the decimals that were not written, so that the scale is the same however many
    // were.
    for (int index = fraction_digits; index < decimals; ++index) result *= 10;
    *value = negative ? -result : result;
    return SCALED_OK;
}

// The result is false in every case, so a parser can set its message and fail in one return
// statement.
bool refuse(std::string* message, const std::string& text) {
    *message = text;
    return false;
}

bool parse_time_argument(const char* text, std::int64_t* ms, std::string* message) {
    if (sim_parse_time(text, ms)) return true;
    return refuse(message,
                  std::string("invalid time '") + text + "' (want YYYY-MM-DD HH:MM:SS[.mmm], a date that exists).");
}

bool parse_drift_argument(const char* text, std::int64_t* uppm, std::string* message) {
    // The value is in millionths of a ppm: "1.5" becomes 1500000. The range is tested only after
    // SCALED_OK, since parse_scaled leaves the value unset otherwise.
    if (parse_scaled(text, 6, true, uppm) == SCALED_OK && *uppm >= SIM_DRIFT_MIN_UPPM && *uppm <= SIM_DRIFT_MAX_UPPM) {
        return true;
    }
    return refuse(message, std::string("invalid drift '") + text + "' (want ppm above -1000000, up to 6 decimals).");
}

bool parse_offset_argument(const char* text, std::int64_t* ms, std::string* message) {
    // Seconds become milliseconds: "-0.25" gives -250. Only the number of digits limits the size
    // here.
    scaled_outcome outcome = parse_scaled(text, 3, true, ms);
    if (outcome == SCALED_OK) return true;
    if (outcome == SCALED_TOO_LARGE) {
        return refuse(message, std::string("offset '") + text + "' puts the clocks outside the years 1 to 9999.");
    }
    return refuse(message, std::string("invalid offset '") + text + "' (want seconds, up to 3 decimals).");
}

// Degrees Celsius to a tenth, or "none" where the set is told the board has no sensor.
bool parse_temperature_argument(const char* text, bool none_allowed, bool* given, std::int16_t* tenths,
                                std::string* message) {
    *given = true;
    // The word is accepted only where the caller allows it; elsewhere it falls through to the
    // number parser and is refused there.
    if (none_allowed && std::strcmp(text, "none") == 0) {
        *given = false;
        *tenths = 0;
        return true;
    }
    // Read in 64 bits and narrowed only after the range test, so a large number cannot wrap into
    // the range. "36.6" gives 366.
    std::int64_t value = 0;
    if (parse_scaled(text, 1, true, &value) == SCALED_OK && value >= SIM_COLDEST_DC && value <= SIM_HOTTEST_DC) {
        *tenths = static_cast<std::int16_t>(value);
        return true;
    }
    return refuse(message, std::string("invalid temperature '") + text + "' (want degrees Celsius from -100 to 200, " +
                               "up to 1 decimal" + (none_allowed ? ", or none)." : ")."));
}

bool parse_yes_no(const char* text, std::int64_t* yes, std::string* message) {
    // Only these exact lower-case words count. The answer is stored as 1 or 0 in the same 64-bit
    // field that set uses for times and drifts.
    if (std::strcmp(text, "yes") == 0 || std::strcmp(text, "no") == 0) {
        *yes = std::strcmp(text, "yes") == 0 ? 1 : 0;
        return true;
    }
    return refuse(message, std::string("invalid value '") + text + "' for --stopped (want yes or no).");
}

bool parse_fault_argument(const char* text, sim_fault* fault, std::string* message) {
    if (sim_fault_from_name(text, fault)) return true;
    return refuse(message, std::string("invalid fault '") + text + "' (want rtc-read, rtc-set, dos-set, rtc-count or none).");
}

// The options after PATH, as name and value pairs, each name one of `known`.
struct option_walk {
    int argc;
    char** argv;
    // Index in argv of the next option name; it starts at 3, behind the program, the command and
    // PATH.
    int next;
    // Used only in the message about an unknown argument.
    const char* command;
};

// Returns 1 with the next pair, 0 at the end, -1 with the message for an
// unknown option or one without its value.
int next_option(option_walk* walk, const char* const* known, const char** name, const char** value,
                std::string* message) {
    if (walk->next >= walk->argc) return 0;
    const char* given = walk->argv[walk->next];
    // The list has no length of its own, so each one passed in must end with nullptr.
    for (const char* const* candidate = known; *candidate != nullptr; ++candidate) {
        if (std::strcmp(given, *candidate) != 0) continue;
        // The word after a name is taken as its value whatever it looks like: in "--at --drift"
        // the value of --at is "--drift", which the time parser then judges.
        if (walk->next + 1 >= walk->argc) {
            refuse(message, std::string("option '") + given + "' needs a value.");
            return -1;
        }
        *name = given;
        *value = walk->argv[walk->next + 1];
        walk->next += 2;
        return 1;
    }
    refuse(message, std::string("unknown argument '") + given + "' for " + walk->command + ".");
    return -1;
}

// pc, restart or keep (machine/chip/rtc_chip.h).
bool parse_chip_argument(const char* text, rtc_chip_kind* chip, std::string* message) {
    // A name that maps to RTC_CHIP_UNKNOWN is refused like one that is not found.
    if (rtc_chip_from_name(text, chip) && *chip != RTC_CHIP_UNKNOWN) return true;
    return refuse(message, std::string("invalid RTC kind '") + text + "' (want pc, restart or keep).");
}

bool parse_new(int argc, char** argv, sim_arguments* parsed, std::string* message) {
    constexpr const char* known[] = {"--at",       "--drift",       "--dos-drift", "--offset",
                                     "--rtc-kind", "--off-drift", "--temperature", nullptr};
    option_walk walk = {argc, argv, 3, "new"};
    const char* name = nullptr;
    const char* value = nullptr;
    int found = 0;
    // Each pass handles one pair. An option given twice is parsed twice, and the later value
    // replaces the earlier.
    while ((found = next_option(&walk, known, &name, &value, message)) == 1) {
        bool good = true;
        if (std::strcmp(name, "--at") == 0) {
            good = parse_time_argument(value, &parsed->at_ms, message);
            // The given flags record that an option was present, which the value alone cannot show
            // when it equals the default.
            parsed->at_given = true;
        } else if (std::strcmp(name, "--drift") == 0) {
            good = parse_drift_argument(value, &parsed->drift_uppm, message);
        } else if (std::strcmp(name, "--dos-drift") == 0) {
            good = parse_drift_argument(value, &parsed->dos_drift_uppm, message);
            parsed->dos_drift_given = true;
        } else if (std::strcmp(name, "--rtc-kind") == 0) {
            good = parse_chip_argument(value, &parsed->chip, message);
        } else if (std::strcmp(name, "--off-drift") == 0) {
            good = parse_drift_argument(value, &parsed->off_drift_uppm, message);
            parsed->off_drift_given = true;
        } else if (std::strcmp(name, "--temperature") == 0) {
            good = parse_temperature_argument(value, false, &parsed->temperature_given, &parsed->temperature_dc,
                                              message);
        } else {
            // Only --offset is left for this branch. A name added to the known list without a
            // branch of its own would be read as an offset.
            good = parse_offset_argument(value, &parsed->offset_ms, message);
            parsed->offset_text = value;
        }
        if (!good) return false;
    }
    // The loop ends on 0 or on -1; only 0 means that all arguments were used up, and for -1 the
    // message is already set.
    return found == 0;
}

bool parse_set(int argc, char** argv, sim_arguments* parsed, std::string* message) {
    struct option_kind {
        const char* name;
        sim_setting_kind kind;
    };
    // Each name has to stand both here and in the known list. One that is only in the known list
    // would keep the starting kind, SIM_SET_FAIL, and have its value read as a fault.
    constexpr option_kind kinds[] = {{"--rtc", SIM_SET_RTC},         {"--dos", SIM_SET_DOS},
                                     {"--drift", SIM_SET_DRIFT},     {"--dos-drift", SIM_SET_DOS_DRIFT},
                                     {"--stopped", SIM_SET_STOPPED}, {"--fail", SIM_SET_FAIL},
                                     {"--rtc-kind", SIM_SET_RTC_KIND},   {"--off-drift", SIM_SET_OFF_DRIFT},
                                     {"--temperature", SIM_SET_TEMPERATURE}};
    constexpr const char* known[] = {"--rtc",      "--dos",       "--drift",       "--dos-drift", "--stopped",
                                     "--fail",     "--rtc-kind",  "--off-drift",   "--temperature", nullptr};
    option_walk walk = {argc, argv, 3, "set"};
    const char* name = nullptr;
    const char* value = nullptr;
    int found = 0;
    while ((found = next_option(&walk, known, &name, &value, message)) == 1) {
        // Built afresh for each option, so the fields its kind does not use keep these neutral
        // values and nothing carries over from the option before.
        sim_setting setting = {SIM_SET_FAIL, 0, SIM_FAIL_NONE, RTC_CHIP_UNKNOWN, false};
        for (const option_kind& candidate : kinds) {
            if (std::strcmp(name, candidate.name) == 0) setting.kind = candidate.kind;
        }
        bool good = true;
        switch (setting.kind) {
            case SIM_SET_RTC:
            case SIM_SET_DOS:
                good = parse_time_argument(value, &setting.value, message);
                break;
            case SIM_SET_DRIFT:
            case SIM_SET_DOS_DRIFT:
            case SIM_SET_OFF_DRIFT:
                good = parse_drift_argument(value, &setting.value, message);
                break;
            case SIM_SET_TEMPERATURE: {
                // The temperature parser writes 16 bits while the setting holds 64, hence the step
                // through a local. For "none" the value is 0 and given is false, which tells it
                // from a real 0 degrees.
                std::int16_t tenths = 0;
                good = parse_temperature_argument(value, true, &setting.given, &tenths, message);
                setting.value = tenths;
                break;
            }
            case SIM_SET_STOPPED:
                good = parse_yes_no(value, &setting.value, message);
                break;
            case SIM_SET_FAIL:
                good = parse_fault_argument(value, &setting.fault, message);
                break;
            case SIM_SET_RTC_KIND:
                good = parse_chip_argument(value, &setting.chip, message);
                break;
        }
        if (!good) return false;
        // Settings stay in command-line order, and a repeated option is kept each time it occurs,
        // unlike in new.
        parsed->settings.push_back(setting);
    }
    // With no options at all the list is empty and the parse still succeeds.
    return found == 0;
}

struct duration_unit {
    const char* suffix;
    std::int64_t ms;
};
// "ms" has to come before "s" and "m", as the first suffix that fits is taken.
constexpr duration_unit DURATION_UNITS[] = {{"ms", 1}, {"s", 1000}, {"m", 60000}, {"h", 3600000}, {"d", 86400000}};
constexpr std::int64_t LONGEST_DURATION_MS = SIM_LONGEST_DURATION_DAYS * SIM_MS_PER_DAY;
/* no fraction of more digits than this comes to whole milliseconds of any unit */
constexpr std::size_t MOST_FRACTION_DIGITS = 18;

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// The number before the unit that ends text, and the unit in milliseconds;
// false when no unit ends it.
bool split_duration_unit(const std::string& text, std::string* number, std::int64_t* unit_ms) {
    for (const duration_unit& candidate : DURATION_UNITS) {
        std::size_t length = std::strlen(candidate.suffix);
        // The text must be longer than the suffix; this also keeps the part before it from being
        // empty, which back() below needs.
        if (text.size() <= length || text.compare(text.size() - length, length, candidate.suffix) != 0) continue;
        std::string before = text.substr(0, text.size() - length);
        // Stops a shorter suffix from matching the end of a longer or doubled one: "ms" alone is
        // not "m" followed by seconds, and "5sm" has no unit.
        if (before.back() == 'm' || before.back() == 's') continue;
        *number = before;
        *unit_ms = candidate.ms;
        return true;
    }
    return false;
}

// Digits, then optionally a point and more digits: the whole part, and the
// fraction's digits without their trailing zeros. The whole part stops
// growing once beyond the longest duration, so that any number of digits is
// read without overflow. False for any other form.
bool read_decimal(const std::string& number, __int128* whole_part, std::string* fraction) {
    std::size_t at = 0;
    for (; at < number.size() && is_digit(number[at]); ++at) {
        // Growth stops at no more than ten times the limit plus 9. The number is then no longer
        // the one written, but it is still above the limit, so the caller refuses it for its size
        // in whatever unit.
        if (*whole_part <= LONGEST_DURATION_MS) *whole_part = *whole_part * 10 + (number[at] - '0');
    }
    // At least one digit must come before the point: ".5s" is refused, "0.5s" is not.
    if (at == 0) return false;
    if (at < number.size() && number[at] == '.') {
        std::size_t first = ++at;
        while (at < number.size() && is_digit(number[at])) ++at;
        if (at == first) return false;
        *fraction = number.substr(first, at - first);
    }
    // Anything left over, such as a sign, a blank or a second point, makes the form invalid.
    if (at != number.size()) return false;
    while (!fraction->empty() && fraction->back() == '0') fraction->pop_back();
    return true;
}

// The fraction's share of a unit in milliseconds; false when it is not a
// whole number of them.
bool fraction_ms(const std::string& fraction, std::int64_t unit_ms, __int128* share) {
    // Trailing zeros are gone by now, so "1.50" followed by many more zeros still passes. The
    // limit keeps the scale at 10^18 or less, and the product with the longest unit within 128
    // bits.
    if (fraction.size() > MOST_FRACTION_DIGITS) return false;
    __int128 digits = 0;
    __int128 scale = 1;
    for (char digit : fraction) {
        digits = digits * 10 + (digit - '0');
        scale *= 10;
    }
    // For "1.5s" this is 5 * 1000 % 10 = 0, a share of 500 ms. For "0.0005s" it is 5 * 1000 %
    // 10000 = 5000, half a millisecond, and is refused. An empty fraction gives 0 over 1 and so a
    // share of 0.
    if (digits * unit_ms % scale != 0) return false;
    *share = digits * unit_ms / scale;
    return true;
}

}  // namespace

bool sim_parse_duration(const char* text, std::int64_t* ms, std::string* message) {
    std::string number;
    std::int64_t unit_ms = 0;
    __int128 whole_part = 0;
    std::string fraction;
    // The number is read only once a unit has been split off; either failure gives the same
    // message.
    if (!split_duration_unit(text, &number, &unit_ms) || !read_decimal(number, &whole_part, &fraction)) {
        return refuse(message,
                      std::string("invalid duration '") + text + "' (want a number followed by ms, s, m, h or d).");
    }
    __int128 share = 0;
    if (!fraction_ms(fraction, unit_ms, &share)) {
        return refuse(message, std::string("invalid duration '") + text + "' (not a whole number of milliseconds).");
    }
    // For "1.5h" this is 1 * 3600000 + 1800000 = 5400000.
    __int128 total = whole_part * unit_ms + share;
    // Compared in 128 bits before the narrowing below, which therefore cannot lose anything. A
    // duration of exactly the limit is accepted.
    if (total > LONGEST_DURATION_MS) {
        return refuse(message, std::string("invalid duration '") + text + "' (at most " +
                                   std::to_string(SIM_LONGEST_DURATION_DAYS) +
                                   "d, the length of the simulated calendar).");
    }
    *ms = static_cast<std::int64_t>(total);
    return true;
}

// The result is cleared first, so nothing stays from an earlier call. True is also returned for
// help and for a call without arguments, so the caller has to look at the command before using the
// path.
bool sim_parse_arguments(int argc, char** argv, sim_arguments* parsed, std::string* message) {
    *parsed = sim_arguments{};
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        parsed->command = SIM_HELP;
        return true;
    }
    if (argc < 2) {
        parsed->command = SIM_USAGE;
        return true;
    }
    struct command {
        const char* name;
        sim_command_kind kind;
    };
    constexpr command commands[] = {
        {"new", SIM_NEW}, {"advance", SIM_ADVANCE}, {"set", SIM_SET},     {"show", SIM_SHOW},
        {"log", SIM_LOG}, {"reboot", SIM_REBOOT},   {"off", SIM_OFF},     {"on", SIM_ON},
        {"sleep", SIM_SLEEP}, {"wake", SIM_WAKE}};
    const command* chosen = nullptr;
    for (const command& candidate : commands) {
        if (std::strcmp(argv[1], candidate.name) == 0) chosen = &candidate;
    }
    // The command is looked up before PATH is asked for, so a misspelt command without a path is
    // reported as unknown.
    if (chosen == nullptr) {
        return refuse(message, std::string("unknown command '") + argv[1] + "'. Try 'skewadj-sim --help'.");
    }
    if (argc < 3) return refuse(message, std::string(chosen->name) + " needs PATH. Try 'skewadj-sim --help'.");
    parsed->command = chosen->kind;
    parsed->path = argv[2];
    switch (chosen->kind) {
        case SIM_NEW:
            return parse_new(argc, argv, parsed, message);
        case SIM_ADVANCE:
            // The command takes exactly one argument after PATH, so too few and too many are
            // refused before the duration is read.
            if (argc < 4) return refuse(message, "advance needs DURATION.");
            if (argc > 4) return refuse(message, std::string("unknown argument '") + argv[4] + "' for advance.");
            parsed->duration_text = argv[3];
            return sim_parse_duration(argv[3], &parsed->duration_ms, message);
        case SIM_SET:
            return parse_set(argc, argv, parsed, message);
        case SIM_SHOW:
        case SIM_REBOOT:
        case SIM_OFF:
        case SIM_ON:
        case SIM_SLEEP:
        case SIM_WAKE:
            if (argc > 3) {
                return refuse(message, std::string("unknown argument '") + argv[3] + "' for " + chosen->name + ".");
            }
            return true;
        // Of the commands in the table only log has no case above. A command added there without a
        // case would have its arguments read as those of log.
        default:
            for (int index = 3; index < argc; ++index) {
                // A second --clear is refused like an unknown argument, as the flag is already set
                // by then.
                if (std::strcmp(argv[index], "--clear") != 0 || parsed->clear) {
                    return refuse(message, std::string("unknown argument '") + argv[index] + "' for log.");
                }
                parsed->clear = true;
            }
            return true;
    }
}
