/*
 * Parses the typed line with one cursor that moves forward only, from leading blanks through the
 * fields to trailing blanks. The time is written out only once the whole line has passed, so
 * typed_ms is untouched for the other two results.
 */
#include "talk/reference_line.h"

namespace {

bool is_blank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; }
bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// Takes a run of min_digits to max_digits digits as a number.
bool take_number(const char** cursor, int min_digits, int max_digits, int* value) {
    int digits = 0;
    *value = 0;
    while (digits < max_digits && is_digit(**cursor)) {
        *value = *value * 10 + (**cursor - '0');
        ++*cursor;
        ++digits;
    }
    // With at most two digits, "123" stops after 12 and fails on the 3.
    return digits >= min_digits && !is_digit(**cursor);
}

}  // namespace

int read_reference_line(const char* line, std::int32_t* typed_ms) {
    const char* cursor = line;
    while (is_blank(*cursor)) ++cursor;
    if (*cursor == '\0') return REFERENCE_WHOLE_MINUTE;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // The cursor steps past the colon only if the hour was taken.
    if (!take_number(&cursor, 1, 2, &hour) || *cursor++ != ':') return REFERENCE_WRONG;
    if (!take_number(&cursor, 2, 2, &minute)) return REFERENCE_WRONG;
    if (*cursor == ':') {
        ++cursor;
        if (!take_number(&cursor, 2, 2, &second)) return REFERENCE_WRONG;
    }
    while (is_blank(*cursor)) ++cursor;
    // The largest time, 23:59:59, gives 86399000 ms, well within 32 bits.
    if (*cursor != '\0' || hour > 23 || minute > 59 || second > 59) return REFERENCE_WRONG;
    *typed_ms = ((hour * 60 + minute) * 60 + second) * 1000;
    return REFERENCE_TYPED;
}
