#include "journal/read_journal_line.h"

#include "journal/write_journal_line.h"
#include "runtime/same_text.h"
#include "textio/convert_number_text.h"
#include "textio/is_finite.h"
#include "timecal/calendar.h"

namespace {

constexpr int FIELDS_MAX = 16;
constexpr int RECORD_FIELDS = 9;   /* kind to autoseconds */
constexpr int BOOT_FIELDS = 12;    /* version 1: and the boot id, uptime and operation */
constexpr int POWER_FIELDS = 13;   /* version 2: the record's and boot, uptime, asleep, temperature */
constexpr int RATE_FIELDS = 2;     /* difference and share */
constexpr std::int64_t MS_MAX = 999999999999999999;
constexpr std::int64_t TENTHS_MAX = 32767;
constexpr int NUMBER_TEXT_MAX = 32;

// Points into the caller's text with no NUL of its own, so a reader must go by length and the text
// must outlive the fields.
struct field {
    const char* text;
    int length;
};

// Splits at single blanks; an empty field (two blanks, a blank at either end)
// makes the line no line of the journal. Returns the count, or -1.
int split(const char* text, field* fields) {
    int count = 0;
    const char* start = text;
    for (const char* at = text;; ++at) {
        if (*at != ' ' && *at != '\0') continue;
        // The count is tested before the store, so a thirteenth field is refused, not written past
        // the array.
        if (at == start || count == FIELDS_MAX) return -1;
        fields[count].text = start;
        fields[count].length = static_cast<int>(at - start);
        ++count;
        if (*at == '\0') return count;
        start = at + 1;
    }
}

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

bool same(const field* item, const char* word) {
    int at = 0;
    while (at < item->length && word[at] == item->text[at]) ++at;
    // Both must end together: "man" matches three letters of "manual", but the word goes on, so it
    // is refused.
    return at == item->length && word[at] == '\0';
}

// Exactly count digits from text; their value.
bool fixed_digits(const char* text, int count, std::int16_t* value) {
    std::int16_t result = 0;
    for (int at = 0; at < count; ++at) {
        if (!is_digit(text[at])) return false;
        result = static_cast<std::int16_t>(result * 10 + (text[at] - '0'));
    }
    *value = result;
    return true;
}

bool in_range(std::int16_t value, std::int16_t lowest, std::int16_t highest) {
    return value >= lowest && value <= highest;
}

// YYYY-MM-DD and HH:MM:SS.mmm, each field in its range.
bool read_reading(const field* date, const field* time, time_record* reading, std::int16_t* phase_ms) {
    const char* text = date->text;
    std::int16_t year = 0;
    std::int16_t month = 0;
    std::int16_t day = 0;
    // The length is tested first, which keeps every index after it within the field.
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
    // The month is tested before month_length is called, which takes it counted from zero and so
    // gets 0 to 11 only.
    if (!in_range(month, 1, 12) || !in_range(day, 1, month_length(year, month - 1)) || !in_range(hour, 0, 23) ||
        !in_range(minute, 0, 59) || !in_range(second, 0, 59)) {
        return false;
    }
    make_tm(year, month, day, hour, minute, second, reading);
    return true;
}

// A sign when signed_form (and none otherwise), then up to 18 digits, within
// the limit either way.
bool read_count(const field* item, bool signed_form, std::int64_t limit, std::int64_t* value) {
    int at = 0;
    bool negative = false;
    bool has_sign = item->length > 0 && (item->text[0] == '+' || item->text[0] == '-');
    // The sign is part of the form, for zero too: a step is "+0" and never "0", while a count of
    // runs is "0" and never "+0".
    if (has_sign != signed_form) return false;
    if (has_sign) {
        negative = item->text[0] == '-';
        at = 1;
    }
    // A sign alone is refused, and 18 digits stay below 10^18, so the sum cannot overflow 64 bits.
    if (at == item->length || item->length - at > 18) return false;
    std::int64_t result = 0;
    for (; at < item->length; ++at) {
        if (!is_digit(item->text[at])) return false;
        result = result * 10 + (item->text[at] - '0');
    }
    // The limit is on the magnitude, so the range is the same on both sides: with 2147483647,
    // -2147483648 is refused.
    if (result > limit) return false;
    *value = negative ? -result : result;
    return true;
}

bool read_count_32(const field* item, bool signed_form, std::int32_t* value) {
    std::int64_t wide = 0;
    if (!read_count(item, signed_form, 2147483647, &wide)) return false;
    *value = static_cast<std::int32_t>(wide);
    return true;
}

// A number as %lg writes one: sign, digits, a point, an exponent. Without
// with_values it is converted only when it could be out of range: its at
// most 31 digits with no "e", or with at most two exponent digits after the
// first, stay far below the largest double.
bool read_number(const field* item, bool with_values, double* value) {
    if (item->length == 0 || item->length >= NUMBER_TEXT_MAX) return false;
    const char* text = item->text;
    bool has_digit = false;
    int exponent_at = item->length;
    for (int at = 0; at < item->length; ++at) {
        char ch = text[at];
        bool allowed = is_digit(ch) || ch == '-' || ch == '+' || ch == '.' || ch == 'e';
        if (!allowed) return false;
        has_digit = has_digit || is_digit(ch);
        // One past the first "e". In "1.5e+10" that is 4 of a length of 7, which leaves 3
        // characters, and 2 without the sign: no conversion is needed. "1e+300" leaves 3 digits
        // and is converted even without with_values.
        if (ch == 'e' && exponent_at == item->length) exponent_at = at + 1;
    }
    // Refuses a lone "-", and a number that begins with "+", a point or "e".
    if (!has_digit || !(is_digit(text[0]) || text[0] == '-')) return false;
    int exponent_length = item->length - exponent_at;
    if (exponent_length > 0 && (text[exponent_at] == '-' || text[exponent_at] == '+')) --exponent_length;
    if (!with_values && exponent_length <= 2) return true;
    /* the field's end is the number text's: what follows it is not read */
    const unsigned char* first = reinterpret_cast<const unsigned char*>(text);
    *value = 0.0;
    convert_number_text(first, first + item->length, item->length, value);
    return is_finite(*value);
}

bool is_dash(const field* item) { return item->length == 1 && item->text[0] == '-'; }

bool read_boot(const field* id, const field* uptime, journal_line* line) {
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
    if (!read_count(uptime, false, MS_MAX, &line->uptime_ms)) return false;
    line->has_boot = true;
    return true;
}

bool read_asleep(const field* item, journal_line* line) {
    if (is_dash(item)) return true;
    line->has_asleep = read_count(item, false, MS_MAX, &line->asleep_ms);
    return line->has_asleep;
}

// Degrees to one decimal, "-" where not known.
bool read_temperature(const field* item, journal_line* line) {
    if (is_dash(item)) return true;
    if (item->length < 3 || item->text[item->length - 2] != '.') return false;
    field whole = {item->text, item->length - 2};
    const char tenth = item->text[item->length - 1];
    bool negative = whole.text[0] == '-';
    if (negative) {
        ++whole.text;
        --whole.length;
    }
    std::int64_t degrees = 0;
    if (!is_digit(tenth) || !read_count(&whole, false, TENTHS_MAX / 10, &degrees)) return false;
    std::int64_t tenths = degrees * 10 + (tenth - '0');
    if (tenths > TENTHS_MAX) return false;
    line->temperature_dc = static_cast<std::int16_t>(negative ? -tenths : tenths);
    line->has_temperature = true;
    return true;
}

// The difference of the rates and the share of time off, or "- -".
bool read_rates(const field* difference, const field* share, journal_line* line) {
    if (is_dash(difference) && is_dash(share)) return true;
    if (!read_number(difference, true, &line->rate_difference) || !read_number(share, true, &line->share_off)) {
        return false;
    }
    line->has_rates = true;
    return line->share_off >= 0.0 && line->share_off <= 1.0;
}

journal_kind kind_of(const field* item) {
    // Relies on the kinds being numbered without a gap from JOURNAL_INSTALL up to JOURNAL_UNKNOWN,
    // whose own name is not compared.
    for (int kind = JOURNAL_INSTALL; kind < JOURNAL_UNKNOWN; ++kind) {
        if (same(item, journal_kind_name(static_cast<journal_kind>(kind)))) return static_cast<journal_kind>(kind);
    }
    return JOURNAL_UNKNOWN;
}

// The operation of an intent or undone line, one of those it can name.
bool read_operation(const field* item, journal_line* line) {
    line->operation = kind_of(item);
    bool steps = line->operation >= JOURNAL_MANUAL && line->operation <= JOURNAL_SETTING;
    return steps || line->operation == JOURNAL_RATE;
}

// What follows AUTOSECONDS, known by the count of fields: version 1's boot
// and operation, or version 2's power history, operation and rates.
bool read_tail(const field* fields, int count, journal_line* line) {
    bool takes_operation = line->kind == JOURNAL_INTENT || line->kind == JOURNAL_UNDONE;
    if (count == (takes_operation ? BOOT_FIELDS : RECORD_FIELDS)) {
        if (!takes_operation) return true;
        return read_operation(&fields[11], line) && read_boot(&fields[9], &fields[10], line);
    }
    int rates_at = POWER_FIELDS + (takes_operation ? 1 : 0);
    if (count < rates_at) return false;
    if (takes_operation && !read_operation(&fields[POWER_FIELDS], line)) return false;
    bool takes_rates = line->kind == JOURNAL_RATE || (line->kind == JOURNAL_INTENT && line->operation == JOURNAL_RATE);
    if (count != rates_at + (takes_rates ? RATE_FIELDS : 0)) return false;
    if (!read_boot(&fields[9], &fields[10], line) || !read_asleep(&fields[11], line) ||
        !read_temperature(&fields[12], line)) {
        return false;
    }
    return !takes_rates || read_rates(&fields[rates_at], &fields[rates_at + 1], line);
}

}  // namespace

bool read_journal_text(const char* text, bool with_values, journal_line* line) {
    *line = journal_line{};
    field fields[FIELDS_MAX];
    int count = split(text, fields);
    if (count < 1) return false;
    line->kind = kind_of(&fields[0]);
    if (line->kind == JOURNAL_UNKNOWN) return true;
    if (count < RECORD_FIELDS) return false;
    if (!read_reading(&fields[1], &fields[2], &line->reading, &line->phase_ms)) return false;
    if (!read_count_32(&fields[3], true, &line->step)) return false;
    if (line->kind == JOURNAL_HOUR) {
        if (!is_dash(&fields[4]) || !is_dash(&fields[5]) || !is_dash(&fields[6])) return false;
    } else {
        if (!read_number(&fields[4], with_values, &line->factor) ||
            !read_number(&fields[5], with_values, &line->residue) ||
            !read_number(&fields[6], with_values, &line->total)) {
            return false;
        }
        line->has_record = true;
    }
    if (!read_count_32(&fields[7], false, &line->runs) || !read_count_32(&fields[8], true, &line->auto_seconds)) {
        return false;
    }
    return read_tail(fields, count, line);
}

int journal_version_of(const char* text) {
    for (int version = 1; version <= JOURNAL_VERSIONS; ++version) {
        if (same_text(text, JOURNAL_VERSION_LINES[version - 1])) return version;
    }
    return 0;
}
