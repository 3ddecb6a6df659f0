// The number text conversion taken step by step in double arithmetic, with
// nothing done in integers: the reference that the fast paths of
// text_to_double must match bit for bit.
#pragma once

#include <cstdint>

inline double stepwise_text_to_double(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    double number = 0.0;
    std::int16_t scale = 0;
    bool point_seen = false;
    for (;; ++text) {
        if (*text >= '0' && *text <= '9') {
            number = number * 10.0;
            number = number + (*text - '0');
            if (point_seen) --scale;
        } else if (*text == '.' && !point_seen) {
            point_seen = true;
        } else {
            break;
        }
    }
    if (*text == 'e' || *text == 'E') {
        ++text;
        bool exponent_negative = false;
        if (*text == '-' || *text == '+') exponent_negative = *text++ == '-';
        std::int16_t exponent = 0;
        for (; *text >= '0' && *text <= '9'; ++text) exponent = static_cast<std::int16_t>(exponent * 10 + (*text - '0'));
        scale = static_cast<std::int16_t>(exponent_negative ? scale - exponent : scale + exponent);
    }
    for (; scale < 0; ++scale) number = number / 10.0;
    for (; scale > 0; --scale) number = number * 10.0;
    return negative ? -number : number;
}
