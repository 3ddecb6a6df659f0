#include "textio/scan_number.h"

#include "textio/decimal_digits.h"

std::int16_t scan_number(double* value) {
    bool point_blocked = false;
    bool exponent_seen = false;
    bool sign_blocked = false;
    bool negative = false;
    bool exponent_negative = false;
    std::int16_t exponent = 0;
    decimal_digits digits;
    decimal_digits_start(&digits);
    /* the width counted in a local: the source is called for every character */
    std::int16_t width = field_width;
    std::int16_t taken = 0;
    for (; width > 0 && taken < NUMBER_TEXT_MAX; --width, ++taken) {
        int ch = next_in_char();
        if (ch >= '0' && ch <= '9') {
            /* no sign may follow a digit */
            sign_blocked = true;
            if (exponent_seen) {
                exponent = static_cast<std::int16_t>(exponent * 10 + (ch - '0'));
            } else {
                decimal_digits_add(&digits, ch - '0', point_blocked);
            }
        } else if ((ch == '-' || ch == '+') && !sign_blocked) {
            sign_blocked = true;
            if (exponent_seen) {
                exponent_negative = ch == '-';
            } else {
                negative = ch == '-';
            }
        } else if (ch == '.' && !point_blocked) {
            point_blocked = true;
            sign_blocked = true;
        } else if ((ch == 'e' || ch == 'E') && !exponent_seen && taken > 0) {
            exponent_seen = true;
            point_blocked = true;
            sign_blocked = false;
        } else {
            push_back_in_char();
            break;
        }
    }
    field_width = width;
    if (taken == 0) return 1;
    double number = decimal_digits_value(&digits, exponent_negative ? static_cast<std::int16_t>(-exponent) : exponent);
    *value = negative ? -number : number;
    return 0;
}
