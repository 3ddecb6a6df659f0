#pragma once

#include <cstddef>
#include <cstdint>

#include "textio/scan_state.h"

/* the base whose digits may follow a prefix of 0x */
constexpr std::int16_t HEX_BASE = 16;

/* where the lower-case hexadecimal digits begin in in_digits, after "ABCDEF" */
constexpr int LOWER_HEX_RANK = 6;

// The character's position in in_digits, or -1: a tail's position is this
// less the tail's start. Worked out rather than looked up: a table of every
// character is a quarter of a kilobyte of the DOS program's one segment.
inline int digit_rank(int ch) {
    if (static_cast<unsigned int>(ch - '0') <= 9U) return '9' - ch + DECIMAL_TAIL;
    if (static_cast<unsigned int>(ch - 'a') <= 5U) return ch - 'a' + LOWER_HEX_RANK;
    if (static_cast<unsigned int>(ch - 'A') <= 5U) return ch - 'A';
    return -1;
}

// An optional sign and digits of the base, within field_width; digits and
// values are the same tail of in_digits and in_digit_values (pointers into
// those tables). Returns the count of characters consumed, 0 meaning failure.
inline std::int16_t scan_integer(const char* digits, const std::int8_t* values, std::int16_t base,
                                 std::int32_t* result) {
    const int width = field_width;
    const int tail = static_cast<int>(digits - in_digits);
    int count = 0;
    std::uint32_t value = 0;
    bool negative = false;
    while (count < width) {
        const int ch = next_in_char();
        if (count == 0 && (ch == '-' || ch == '+')) {
            negative = ch == '-';
        } else {
            const int rank = digit_rank(ch);
            const int position = rank >= 0 ? rank - tail : -1;
            if (position >= 0) {
                value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(values[position]);
            } else if (!(base == HEX_BASE && value == 0 && (ch == 'x' || ch == 'X'))) {
                push_back_in_char();
                break;
            }
        }
        ++count;
    }
    *result = static_cast<std::int32_t>(negative ? 0U - value : value);
    return static_cast<std::int16_t>(count);
}

// A decimal field (an optional sign and digits, within field_width) read
// where the loan holds it, when the loan holds its end: what scan_integer
// takes in base 10, walked in place, the character after it left unread on
// loan (as if got and pushed back). Returns the count of characters taken,
// 0 meaning failure; -1 when the loan ends before the field is known to,
// with nothing changed.
inline int scan_decimal_in_place(std::int32_t* result) {
    const int width = field_width;
    if (width <= 0) return 0;
    const unsigned char* first = lent_next;
    const std::ptrdiff_t lent = lent_end - first;
    const unsigned char* stop = first + (lent < width ? lent : width);
    const unsigned char* at = first;
    bool negative = false;
    if (at != stop && (*at == '-' || *at == '+')) {
        negative = *at == '-';
        ++at;
    }
    std::uint32_t value = 0;
    for (; at != stop; ++at) {
        const unsigned int digit = static_cast<unsigned int>(*at) - '0';
        if (digit > 9U) break;
        value = value * 10U + digit;
    }
    if (at == stop && lent < width) return -1;
    lent_next = at;
    *result = static_cast<std::int32_t>(negative ? 0U - value : value);
    return static_cast<int>(at - first);
}
