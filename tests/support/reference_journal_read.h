// The journal's reader as it stood when it got every character with a call
// and converted every number of every line, the file read as its bytes
// stand: the reference that journal_open must match in the outcome (whole,
// empty, damaged) and in every value it takes from the lines it reads.
#pragma once

#include <cstdint>

#include "journal/journal_file.h"
#include "journal/journal_line.h"
#include "journal/write_journal_line.h"
#include "runtime/stream.h"
#include "textio/is_finite.h"
#include "textio/text_to_double.h"
#include "timecal/calendar.h"

namespace reference_journal {

enum read_outcome { READ_WHOLE, READ_EMPTY, READ_DAMAGED };

inline constexpr int FIELDS_MAX = 16;
inline constexpr int RECORD_FIELDS = 9;  /* kind to autoseconds */
inline constexpr int BOOT_FIELDS = 12;   /* version 1: and the boot id, uptime and operation */
inline constexpr int NUMBER_TEXT_MAX = 32;

struct field {
    const char* text;
    int length;
};

// Splits at single blanks; an empty field (two blanks, a blank at either end)
// makes the line no line of the journal. Returns the count, or -1.
inline int split(const char* text, field* fields) {
    int count = 0;
    const char* start = text;
    for (const char* at = text;; ++at) {
        if (*at != ' ' && *at != '\0') continue;
        if (at == start || count == FIELDS_MAX) return -1;
        fields[count].text = start;
        fields[count].length = static_cast<int>(at - start);
        ++count;
        if (*at == '\0') return count;
        start = at + 1;
    }
}

inline bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

inline bool same(const field* item, const char* word) {
    int at = 0;
    while (at < item->length && word[at] == item->text[at]) ++at;
    return at == item->length && word[at] == '\0';
}

// Exactly count digits from text; their value.
inline bool fixed_digits(const char* text, int count, std::int16_t* value) {
    std::int16_t result = 0;
    for (int at = 0; at < count; ++at) {
        if (!is_digit(text[at])) return false;
        result = static_cast<std::int16_t>(result * 10 + (text[at] - '0'));
    }
    *value = result;
    return true;
}

inline bool in_range(std::int16_t value, std::int16_t lowest, std::int16_t highest) {
    return value >= lowest && value <= highest;
}

// YYYY-MM-DD and HH:MM:SS.mmm, each field in its range.
inline bool read_reading(const field* date, const field* time, time_record* reading, std::int16_t* phase_ms) {
    const char* text = date->text;
    std::int16_t year = 0;
    std::int16_t month = 0;
    std::int16_t day = 0;
    if (date->length != 10 || text[4] != '-' || text[7] != '-' || !fixed_digits(text, 4, &year) ||
        !fixed_digits(text + 5, 2, &month) || !fixed_digits(text + 8, 2, &day)) {
        return false;
    }
    text = time->text;
    std::int16_t hour = 0;
    std::int16_t minute = 0;
    std::int16_t second = 0;
    if (time->length != 12 || text[2] != ':' || text[5] != ':' || text[8] != '.' || !fixed_digits(text, 2, &hour) ||
        !fixed_digits(text + 3, 2, &minute) || !fixed_digits(text + 6, 2, &second) ||
        !fixed_digits(text + 9, 3, phase_ms)) {
        return false;
    }
    if (!in_range(month, 1, 12) || !in_range(day, 1, month_length(year, month - 1)) || !in_range(hour, 0, 23) ||
        !in_range(minute, 0, 59) || !in_range(second, 0, 59)) {
        return false;
    }
    make_tm(year, month, day, hour, minute, second, reading);
    return true;
}

// A sign when signed_form (and none otherwise), then up to 18 digits, within
// the limit either way.
inline bool read_count(const field* item, bool signed_form, std::int64_t limit, std::int64_t* value) {
    int at = 0;
    bool negative = false;
    bool has_sign = item->length > 0 && (item->text[0] == '+' || item->text[0] == '-');
    if (has_sign != signed_form) return false;
    if (has_sign) {
        negative = item->text[0] == '-';
        at = 1;
    }
    if (at == item->length || item->length - at > 18) return false;
    std::int64_t result = 0;
    for (; at < item->length; ++at) {
        if (!is_digit(item->text[at])) return false;
        result = result * 10 + (item->text[at] - '0');
    }
    if (result > limit) return false;
    *value = negative ? -result : result;
    return true;
}

inline bool read_count_32(const field* item, bool signed_form, std::int32_t* value) {
    std::int64_t wide = 0;
    if (!read_count(item, signed_form, 2147483647, &wide)) return false;
    *value = static_cast<std::int32_t>(wide);
    return true;
}

// A number as %lg writes one: sign, digits, a point, an exponent.
inline bool read_number(const field* item, double* value) {
    if (item->length == 0 || item->length >= NUMBER_TEXT_MAX) return false;
    char text[NUMBER_TEXT_MAX];
    bool has_digit = false;
    for (int at = 0; at < item->length; ++at) {
        char ch = item->text[at];
        bool allowed = is_digit(ch) || ch == '-' || ch == '+' || ch == '.' || ch == 'e';
        if (!allowed) return false;
        has_digit = has_digit || is_digit(ch);
        text[at] = ch;
    }
    if (!has_digit || !(is_digit(text[0]) || text[0] == '-')) return false;
    text[item->length] = '\0';
    *value = text_to_double(text);
    return is_finite(*value);
}

inline bool is_dash(const field* item) { return item->length == 1 && item->text[0] == '-'; }

inline bool read_boot(const field* id, const field* uptime, journal_line* line) {
    if (is_dash(id) && is_dash(uptime)) {
        line->has_boot = false;
        return true;
    }
    if (id->length >= JOURNAL_BOOT_ID_SIZE || is_dash(id)) return false;
    for (int at = 0; at < id->length; ++at) {
        char ch = id->text[at];
        if (!(is_digit(ch) || (ch >= 'a' && ch <= 'z') || ch == '-')) return false;
        line->boot_id[at] = ch;
    }
    line->boot_id[id->length] = '\0';
    if (!read_count(uptime, false, 999999999999999999, &line->uptime_ms)) return false;
    line->has_boot = true;
    return true;
}

// Version 2's temperature: degrees with one decimal, within 16 bits of
// tenths.
inline bool read_temperature(const field* item, journal_line* line) {
    if (is_dash(item)) return true;
    int at = 0;
    bool negative = item->length > 0 && item->text[0] == '-';
    if (negative) at = 1;
    long tenths = 0;
    int digits = 0;
    for (; at < item->length && is_digit(item->text[at]); ++at, ++digits) {
        tenths = tenths * 10 + (item->text[at] - '0');
        if (tenths > 100000) return false;
    }
    if (digits == 0 || at + 2 != item->length || item->text[at] != '.' || !is_digit(item->text[at + 1])) return false;
    tenths = tenths * 10 + (item->text[at + 1] - '0');
    if (tenths > 32767) return false;
    line->has_temperature = true;
    line->temperature_dc = static_cast<std::int16_t>(negative ? -tenths : tenths);
    return true;
}

inline journal_kind kind_of(const field* item) {
    for (int kind = JOURNAL_INSTALL; kind < JOURNAL_UNKNOWN; ++kind) {
        if (same(item, journal_kind_name(static_cast<journal_kind>(kind)))) return static_cast<journal_kind>(kind);
    }
    return JOURNAL_UNKNOWN;
}


inline bool read_journal_line(const char* text, journal_line* line) {
    *line = journal_line{};
    field fields[FIELDS_MAX];
    int count = split(text, fields);
    if (count < 1) return false;
    line->kind = kind_of(&fields[0]);
    if (line->kind == JOURNAL_UNKNOWN) return true;
    bool with_boot = line->kind == JOURNAL_INTENT || line->kind == JOURNAL_UNDONE;
    if (count < RECORD_FIELDS) return false;
    if (!read_reading(&fields[1], &fields[2], &line->reading, &line->phase_ms)) return false;
    if (!read_count_32(&fields[3], true, &line->step)) return false;
    if (line->kind == JOURNAL_HOUR) {
        if (!is_dash(&fields[4]) || !is_dash(&fields[5]) || !is_dash(&fields[6])) return false;
    } else {
        if (!read_number(&fields[4], &line->factor) || !read_number(&fields[5], &line->residue) ||
            !read_number(&fields[6], &line->total)) {
            return false;
        }
        line->has_record = true;
    }
    if (!read_count_32(&fields[7], false, &line->runs) || !read_count_32(&fields[8], true, &line->auto_seconds)) {
        return false;
    }
    // Version 1: the record's fields, and an intent's or undone line's boot
    // and operation.
    bool version_1 = count == (with_boot ? BOOT_FIELDS : RECORD_FIELDS);
    int operation_at = version_1 ? 11 : 13;
    if (with_boot) {
        if (count <= operation_at) return false;
        line->operation = kind_of(&fields[operation_at]);
        if (line->operation != JOURNAL_AUTO && line->operation != JOURNAL_MANUAL &&
            line->operation != JOURNAL_SETTING && line->operation != JOURNAL_RATE) {
            return false;
        }
    }
    if (version_1) return !with_boot || read_boot(&fields[9], &fields[10], line);
    // Version 2: boot, uptime, asleep, temperature, an operation, and the
    // rates of a rate line or rate intent.
    bool with_rates = line->kind == JOURNAL_RATE || (line->kind == JOURNAL_INTENT && line->operation == JOURNAL_RATE);
    if (count != 13 + (with_boot ? 1 : 0) + (with_rates ? 2 : 0)) return false;
    if (!read_boot(&fields[9], &fields[10], line) || !read_temperature(&fields[12], line)) return false;
    if (!is_dash(&fields[11])) {
        if (!read_count(&fields[11], false, 999999999999999999, &line->asleep_ms)) return false;
        line->has_asleep = true;
    }
    if (!with_rates) return true;
    const field* difference = &fields[count - 2];
    const field* share = &fields[count - 1];
    if (is_dash(difference) && is_dash(share)) return true;
    if (!read_number(difference, &line->rate_difference) || !read_number(share, &line->share_off)) return false;
    line->has_rates = true;
    return line->share_off >= 0.0 && line->share_off <= 1.0;
}

// One line without its line end, the file read as its bytes stand; false at
// the end of the file. The CR before the LF is no part of the line. *too_long
// is set for a line longer than JOURNAL_LINE_MAX or holding a NUL, *torn for
// a last line without its line end, as a write cut off leaves it.
inline bool next_text(stream* file, char* text, bool* too_long, bool* torn) {
    char kept[JOURNAL_LINE_MAX + 2];
    int length = 0;
    bool nul = false;
    int ch = stream_get(file);
    if (ch < 0) return false;
    while (ch >= 0 && ch != '\n') {
        nul = nul || ch == 0;
        if (length < JOURNAL_LINE_MAX + 2) kept[length] = static_cast<char>(ch);
        ++length;
        ch = stream_get(file);
    }
    if (length >= 1 && length <= JOURNAL_LINE_MAX + 1 && kept[length - 1] == '\r') --length;
    *too_long = nul || length > JOURNAL_LINE_MAX;
    if (*too_long) length = 0;
    for (int at = 0; at < length; ++at) text[at] = kept[at];
    text[length] = '\0';
    *torn = ch < 0;
    return true;
}

inline bool same_text(const char* left, const char* right) {
    while (*left != '\0' && *left == *right) {
        ++left;
        ++right;
    }
    return *left == *right;
}

inline void take_line(journal_state* journal, const journal_line* line) {
    if (line->kind == JOURNAL_UNKNOWN) return;
    journal->has_last = true;
    journal->last = *line;
    if (line->kind == JOURNAL_INTENT) {
        journal->has_pending = true;
        journal->pending = *line;
    } else if (line->kind != JOURNAL_HOUR && line->kind != JOURNAL_FOLD && line->kind != JOURNAL_CHECK &&
               line->kind != JOURNAL_SHUTDOWN) {
        journal->has_pending = false;
    }
    journal->runs = line->runs;
    journal->auto_seconds = line->auto_seconds;
}

// Reads the journal from its start.
inline read_outcome read_through(stream* file, journal_state* journal) {
    char text[JOURNAL_LINE_MAX + 1];
    bool too_long = false;
    bool torn = false;
    if (!next_text(file, text, &too_long, &torn)) return stream_read_failed(file) != 0 ? READ_DAMAGED : READ_EMPTY;
    if (too_long || torn ||
        !(same_text(text, JOURNAL_VERSION_LINES[0]) || same_text(text, JOURNAL_VERSION_LINES[1]))) {
        return READ_DAMAGED;
    }
    // A torn line may read as a whole one with a number cut short, and a line
    // appended after it would be joined to it: the journal is damaged.
    while (next_text(file, text, &too_long, &torn)) {
        journal_line line = {};
        if (too_long || torn || !read_journal_line(text, &line)) return READ_DAMAGED;
        take_line(journal, &line);
    }
    return stream_read_failed(file) != 0 ? READ_DAMAGED : READ_WHOLE;
}

// The lines a damaged journal is begun again with, each with its CR LF: every
// line read whole, in order; the first, the version line's place, only when
// it is of a known kind.
template <typename keep_line>
inline void whole_lines(stream* file, keep_line keep) {
    char text[JOURNAL_LINE_MAX + 1];
    bool too_long = false;
    bool torn = false;
    bool first = true;
    while (next_text(file, text, &too_long, &torn)) {
        journal_line line = {};
        if (!too_long && !torn && read_journal_line(text, &line) && (!first || line.kind != JOURNAL_UNKNOWN)) keep(text);
        first = false;
    }
}

}  // namespace reference_journal
