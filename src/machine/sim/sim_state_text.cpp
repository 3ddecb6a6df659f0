#include "machine/sim/sim_state_text.h"

#include <cstring>

#include "machine/sim/sim_calendar.h"
#include "machine/sim/sim_power.h"

namespace {

constexpr std::int64_t NS_PER_MS = 1000000;
constexpr const char* VERSION_LINE = "skewadj-sim state 2";
constexpr const char* FIRST_VERSION_LINE = "skewadj-sim state 1";
constexpr const char* VERSION_PREFIX = "skewadj-sim state ";

// Splits a line at single blanks into its words.
std::vector<std::string> words_of(const std::string& line) {
    // A doubled or trailing blank gives an empty word, which the callers' count and value checks
    // then refuse. An empty line gives one empty word, so words[0] exists.
    std::vector<std::string> words;
    std::size_t start = 0;
    while (true) {
        std::size_t blank = line.find(' ', start);
        words.push_back(line.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos) break;
        start = blank + 1;
    }
    return words;
}

// Takes an optional '-' and 1 to 18 digits, which keeps the result within 64 bits without an
// overflow test. Leading zeros pass, and value is left alone on failure.
bool parse_integer(const std::string& text, std::int64_t* value) {
    std::size_t index = 0;
    bool negative = false;
    if (index < text.size() && text[index] == '-') {
        negative = true;
        ++index;
    }
    if (index == text.size() || text.size() - index > 18) return false;
    std::int64_t result = 0;
    for (; index < text.size(); ++index) {
        if (text[index] < '0' || text[index] > '9') return false;
        result = result * 10 + (text[index] - '0');
    }
    *value = negative ? -result : result;
    return true;
}

bool parse_drift(const std::string& text, std::int64_t* uppm) {
    return parse_integer(text, uppm) && *uppm >= SIM_DRIFT_MIN_UPPM && *uppm <= SIM_DRIFT_MAX_UPPM;
}

// Reads what sim_log_line writes: "1A 03 CX=0000 DX=0000 FAILED *3" gives failed and a count of 3.
// On failure entry may be half filled, so the caller must drop it.
bool parse_log_line(const std::string& line, sim_log_entry* entry) {
    std::vector<std::string> words = words_of(line);
    if (words.size() < 4 || words.size() > 6) return false;
    std::uint32_t interrupt_number = 0;
    std::uint32_t service = 0;
    std::uint32_t cx = 0;
    std::uint32_t dx = 0;
    if (!sim_parse_hex(words[0], 2, &interrupt_number) || !sim_parse_hex(words[1], 2, &service)) return false;
    // The prefix is compared first, which also ensures that substr(3) starts within the word.
    if (words[2].compare(0, 3, "CX=") != 0 || !sim_parse_hex(words[2].substr(3), 4, &cx)) return false;
    if (words[3].compare(0, 3, "DX=") != 0 || !sim_parse_hex(words[3].substr(3), 4, &dx)) return false;
    // next walks over the optional words in their fixed order, FAILED before the count; a word in
    // the wrong place is left over and refused below.
    std::size_t next = 4;
    entry->failed = next < words.size() && words[next] == "FAILED";
    if (entry->failed) ++next;
    entry->count = 1;
    if (next < words.size()) {
        if (words[next].size() < 2 || words[next][0] != '*') return false;
        // A count of 1 is written by leaving the word out, so "*1" is refused.
        if (!parse_integer(words[next].substr(1), &entry->count) || entry->count < 2) return false;
        ++next;
    }
    if (next != words.size()) return false;
    // The casts lose nothing: two hexadecimal digits fit 8 bits and four fit 16.
    entry->interrupt_number = static_cast<std::uint8_t>(interrupt_number);
    entry->service = static_cast<std::uint8_t>(service);
    entry->cx = static_cast<std::uint16_t>(cx);
    entry->dx = static_cast<std::uint16_t>(dx);
    return true;
}

bool parse_clock(const std::vector<std::string>& words, const char* key, bool with_state, sim_clock* clock) {
    clock->stopped = false;
    if (words.size() != (with_state ? 6U : 5U) || words[0] != key) return false;
    std::int64_t anchor_ns = 0;
    if (!parse_integer(words[1], &clock->anchor_ms) || !parse_integer(words[2], &anchor_ns) ||
        !parse_integer(words[3], &clock->anchor_true_ms) || !parse_drift(words[4], &clock->drift_uppm)) {
        return false;
    }
    if (anchor_ns < 0 || anchor_ns >= NS_PER_MS) return false;
    clock->anchor_ns = static_cast<std::int32_t>(anchor_ns);
    if (with_state) {
        if (words[5] != "running" && words[5] != "stopped") return false;
        clock->stopped = words[5] == "stopped";
    }
    return true;
}

// Whether the first line names a version this reader knows; version 1 has
// no boot line.
bool known_version(const std::vector<std::string>& lines, bool* first_version, std::string* reason) {
    // Keeps a foreign file apart from a state file of an unknown version, so that each gets its
    // own reason.
    if (lines.empty() || lines[0].compare(0, std::strlen(VERSION_PREFIX), VERSION_PREFIX) != 0) {
        *reason = "not a simulated PC's state file";
        return false;
    }
    *first_version = lines[0] == FIRST_VERSION_LINE;
    if (lines[0] != VERSION_LINE && !*first_version) {
        *reason = "state file of unknown version '" + lines[0].substr(std::strlen(VERSION_PREFIX)) + "'";
        return false;
    }
    return true;
}

// The boot's number and the true time it began, which is not after the
// state's true time (parsed before it).
bool parse_boot(const std::vector<std::string>& words, sim_state* parsed) {
    // The terms run from left to right: the word count guards the indexing, and both numbers are
    // parsed before their ranges are tested.
    return words.size() == 3 && words[0] == "boot" && parse_integer(words[1], &parsed->boot_number) &&
           parse_integer(words[2], &parsed->boot_true_ms) && parsed->boot_number >= 1 && parsed->boot_true_ms >= 0 &&
           parsed->boot_true_ms <= parsed->true_ms;
}

// The chip's kind, where the line at *line_number gives one; moves past it.
bool parse_chip(const std::vector<std::string>& lines, std::size_t* line_number, sim_state* parsed) {
    std::vector<std::string> words = words_of(lines[*line_number]);
    if (words.size() != 2 || words[0] != "chip") return true;
    if (!rtc_chip_from_name(words[1].c_str(), &parsed->chip) || parsed->chip == RTC_CHIP_UNKNOWN) return false;
    ++*line_number;
    return true;
}

// A state of a layout before the power line: on, as a PC never switched off.
void power_of_old(sim_state* parsed) {
    parsed->power = SIM_POWER_ON;
    parsed->down_since_ms = 0;
    parsed->asleep_ms = 0;
    parsed->running_drift_uppm = 0;
    parsed->off_drift_given = false;
    parsed->off_drift_uppm = 0;
}

// A number, or "-" where the PC's power state gives it no meaning.
bool parse_meant(const std::string& text, bool meant, bool (*parse)(const std::string&, std::int64_t*),
                 std::int64_t* value) {
    if (!meant) return text == "-";
    return parse(text, value);
}

// The power line, where the line at *line_number is one; moves past it.
// Without it the PC is on, has not slept in this boot, and runs off as it
// runs on. Read after the clocks and the boot, whose invariant it completes
// (sim_power.h).
bool parse_power(const std::vector<std::string>& lines, std::size_t* line_number, sim_state* parsed) {
    power_of_old(parsed);
    std::vector<std::string> words = words_of(lines[*line_number]);
    if (words.empty() || words[0] != "power") return true;
    if (words.size() != 6 || !sim_power_from_name(words[1].c_str(), &parsed->power)) return false;
    bool down = parsed->power != SIM_POWER_ON;
    if (!parse_meant(words[2], down, parse_integer, &parsed->down_since_ms) ||
        !parse_integer(words[3], &parsed->asleep_ms) ||
        !parse_meant(words[4], down, parse_drift, &parsed->running_drift_uppm)) {
        return false;
    }
    parsed->off_drift_given = words[5] != "same";
    if (parsed->off_drift_given && !parse_drift(words[5], &parsed->off_drift_uppm)) return false;
    std::int64_t until = down ? parsed->down_since_ms : parsed->true_ms;
    bool within_boot = until >= parsed->boot_true_ms && until <= parsed->true_ms;
    if (!within_boot || parsed->asleep_ms < 0 || parsed->asleep_ms > until - parsed->boot_true_ms ||
        (down && parsed->rtc.drift_uppm != sim_off_drift(parsed))) {
        return false;
    }
    ++*line_number;
    return true;
}

// The temperature line, where the line at *line_number is one; moves past it.
bool parse_temperature(const std::vector<std::string>& lines, std::size_t* line_number, sim_state* parsed) {
    std::vector<std::string> words = words_of(lines[*line_number]);
    if (words.empty() || words[0] != "temperature") return true;
    std::int64_t tenths = 0;
    if (words.size() != 2 || !parse_integer(words[1], &tenths) || tenths < SIM_COLDEST_DC || tenths > SIM_HOTTEST_DC) {
        return false;
    }
    ++*line_number;
    parsed->has_temperature = true;
    parsed->temperature_dc = static_cast<std::int16_t>(tenths);
    return true;
}

// Whether the state says more of its power than a PC never switched off.
bool power_told(const sim_state* state) {
    return state->power != SIM_POWER_ON || state->asleep_ms != 0 || state->off_drift_given;
}

std::string power_line(const sim_state* state) {
    bool down = state->power != SIM_POWER_ON;
    return std::string("power ") + sim_power_name(state->power) + " " +
           (down ? std::to_string(state->down_since_ms) : std::string("-")) + " " + std::to_string(state->asleep_ms) +
           " " + (down ? std::to_string(state->running_drift_uppm) : std::string("-")) + " " +
           (state->off_drift_given ? std::to_string(state->off_drift_uppm) : std::string("same")) + "\n";
}

// Writes the words in the order in which parse_clock reads them; with_state must agree on both
// sides or the word count will not match.
std::string clock_line(const char* key, const sim_clock* clock, bool with_state) {
    std::string line = std::string(key) + " " + std::to_string(clock->anchor_ms) + " " +
                       std::to_string(clock->anchor_ns) + " " + std::to_string(clock->anchor_true_ms) + " " +
                       std::to_string(clock->drift_uppm);
    if (with_state) line += clock->stopped ? " stopped" : " running";
    return line + "\n";
}

// A final newline adds no empty line, so "log\nend\n" and "log\nend" both give two lines;
// parse_lines has to look at the text itself to tell them apart.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The true, rtc, dos and fail lines from *line_number on, which is left at
// the last of them, or at the first found damaged; *dos_line is the dos
// line's, whose reading is checked once the power line has said whether it
// runs.
bool parse_clocks(const std::vector<std::string>& lines, std::size_t* line_number, std::size_t* dos_line,
                  sim_state* parsed) {
    if (*line_number >= lines.size()) return false;
    std::vector<std::string> words = words_of(lines[*line_number]);
    if (words.size() != 2 || words[0] != "true" || !parse_integer(words[1], &parsed->true_ms) ||
        !sim_within_calendar(parsed->true_ms)) {
        return false;
    }
    // A clock whose reading lies outside the calendar has a year no register can hold.
    if (++*line_number >= lines.size() || !parse_clock(words_of(lines[*line_number]), "rtc", true, &parsed->rtc) ||
        !sim_clock_within_calendar(&parsed->rtc, parsed->true_ms)) {
        return false;
    }
    *dos_line = ++*line_number;
    if (*line_number >= lines.size() || !parse_clock(words_of(lines[*line_number]), "dos", false, &parsed->dos)) {
        return false;
    }
    if (++*line_number >= lines.size()) return false;
    words = words_of(lines[*line_number]);
    return words.size() == 2 && words[0] == "fail" && sim_fault_from_name(words[1].c_str(), &parsed->fail);
}

// The lines after the fail line up to the log line, where *line_number is
// left, or at the first found damaged: the boot, the chip, the power and the
// temperature, as the layout has them.
bool parse_boot_and_power(const std::vector<std::string>& lines, std::size_t* line_number, std::size_t dos_line,
                          sim_body_layout layout, sim_state* parsed) {
    parsed->boot_number = 1;
    parsed->boot_true_ms = 0;
    bool booted = layout != SIM_BODY_FIRST;
    if (booted && (++*line_number >= lines.size() || !parse_boot(words_of(lines[*line_number]), parsed))) {
        return false;
    }
    if (++*line_number >= lines.size()) return false;
    if (booted && !parse_chip(lines, line_number, parsed)) return false;
    bool powered = layout == SIM_BODY_POWERED;
    if (*line_number >= lines.size()) return false;
    if (powered) {
        if (!parse_power(lines, line_number, parsed)) return false;
    } else {
        power_of_old(parsed);
    }
    parsed->dos.stopped = parsed->power != SIM_POWER_ON;
    if (!sim_clock_within_calendar(&parsed->dos, parsed->true_ms)) {
        *line_number = dos_line;
        return false;
    }
    if (*line_number >= lines.size()) return false;
    return !powered || parse_temperature(lines, line_number, parsed);
}

// The log line, the requests and the end line, last of all and followed by
// its newline, which shows the file is whole.
bool parse_log(const std::vector<std::string>& lines, std::size_t* line_number, const std::string& text,
               sim_state* parsed) {
    if (*line_number >= lines.size() || lines[*line_number] != "log") return false;
    for (++*line_number; *line_number < lines.size() && lines[*line_number] != "end"; ++*line_number) {
        sim_log_entry entry = {};
        if (!parse_log_line(lines[*line_number], &entry)) return false;
        parsed->log.push_back(entry);
    }
    return *line_number + 1 == lines.size() && !text.empty() && text.back() == '\n';
}

// The state from its true line, lines[first] on, in the body's layout;
// damage is named by the line's number in text.
bool parse_lines(const std::vector<std::string>& lines, std::size_t first, sim_body_layout layout,
                 const std::string& text, sim_state* state, std::string* reason) {
    std::size_t line_number = first;
    std::size_t dos_line = first;
    sim_state parsed = {};
    if (!parse_clocks(lines, &line_number, &dos_line, &parsed) ||
        !parse_boot_and_power(lines, &line_number, dos_line, layout, &parsed) ||
        !parse_log(lines, &line_number, text, &parsed)) {
        *reason = "state file is damaged (line " + std::to_string(line_number + 1) + ")";
        return false;
    }
    *state = parsed;
    return true;
}

// The lines from true to end, with the power and temperature lines where
// the layout has them and the state says more than a PC never switched off.
std::string body_text(const sim_state* state, bool powered) {
    std::string text = "true " + std::to_string(state->true_ms) + "\n";
    text += clock_line("rtc", &state->rtc, true);
    text += clock_line("dos", &state->dos, false);
    text += std::string("fail ") + sim_fault_name(state->fail) + "\n";
    text += "boot " + std::to_string(state->boot_number) + " " + std::to_string(state->boot_true_ms) + "\n";
    if (state->chip != RTC_CHIP_UNKNOWN) text += std::string("chip ") + rtc_chip_name(state->chip) + "\n";
    if (powered && power_told(state)) text += power_line(state);
    if (powered && state->has_temperature) text += "temperature " + std::to_string(state->temperature_dc) + "\n";
    text += "log\n";
    for (const sim_log_entry& entry : state->log) text += sim_log_line(&entry) + "\n";
    text += "end\n";
    return text;
}

}  // namespace

std::string sim_state_body_text(const sim_state* state) { return body_text(state, true); }

std::string sim_state_text(const sim_state* state) {
    return std::string(VERSION_LINE) + "\n" + body_text(state, false);
}

bool sim_state_parse(const std::string& text, sim_state* state, std::string* reason) {
    std::vector<std::string> lines = lines_of(text);
    bool first_version = false;
    if (!known_version(lines, &first_version, reason)) return false;
    return parse_lines(lines, 1, first_version ? SIM_BODY_FIRST : SIM_BODY_BOOTED, text, state, reason);
}

bool sim_state_parse_body(const std::string& text, sim_body_layout layout, sim_state* state, std::string* reason) {
    return parse_lines(lines_of(text), 0, layout, text, state, reason);
}

bool sim_parse_hex(const std::string& text, std::size_t digits, std::uint32_t* value) {
    // The exact length bounds the value: with up to 8 digits the result fits 32 bits.
    if (text.size() != digits) return false;
    std::uint32_t result = 0;
    for (char digit : text) {
        // Stays -1 for anything but 0-9 and A-F, so lower-case letters are refused too.
        int nibble = -1;
        if (digit >= '0' && digit <= '9') nibble = digit - '0';
        if (digit >= 'A' && digit <= 'F') nibble = digit - 'A' + 10;
        if (nibble < 0) return false;
        result = result * 16 + static_cast<std::uint32_t>(nibble);
    }
    *value = result;
    return true;
}
