#include "textio/text_to_double.h"

#include <cstdint>

#include "textio/decimal_digits.h"

namespace {

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// The exponent after "e" or "E" at text, if there is one, wrapped to 16 bits.
std::int16_t read_exponent(const char* text) {
    if (*text != 'e' && *text != 'E') return 0;
    ++text;
    bool exponent_negative = false;
    if (*text == '-' || *text == '+') exponent_negative = *text++ == '-';
    std::int16_t exponent = 0;
    for (; is_digit(*text); ++text) exponent = static_cast<std::int16_t>(exponent * 10 + (*text - '0'));
    return exponent_negative ? static_cast<std::int16_t>(-exponent) : exponent;
}

}  // namespace

double text_to_double(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';

    decimal_digits digits;
    decimal_digits_start(&digits);
    bool point_seen = false;
    for (;; ++text) {
        if (is_digit(*text)) {
            decimal_digits_add(&digits, *text - '0', point_seen);
        } else if (*text == '.' && !point_seen) {
            point_seen = true;
        } else {
            break;
        }
    }
    double number = decimal_digits_value(&digits, read_exponent(text));
    return negative ? -number : number;
}
