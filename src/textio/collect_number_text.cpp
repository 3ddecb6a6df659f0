/*
 * Gathers number text one character at a time until one cannot fit, which is pushed back for the
 * next read.
 */
#include "textio/collect_number_text.h"

std::int16_t collect_number_text(char* text) {
    bool point_blocked = false;
    bool exponent_seen = false;
    bool sign_blocked = false;
    std::int16_t taken = 0;
    // The break skips the decrement, so a character pushed back uses up no field width.
    for (; field_width > 0 && taken < NUMBER_TEXT_MAX; field_width = static_cast<std::int16_t>(field_width - 1)) {
        int ch = next_in_char();
        bool digit = ch >= '0' && ch <= '9';
        bool sign = (ch == '-' || ch == '+') && !sign_blocked;
        if (digit || sign) {
            /* no sign may follow a digit or another sign */
            sign_blocked = true;
        } else if (ch == '.' && !point_blocked) {
            point_blocked = true;
            sign_blocked = true;
        } else if ((ch == 'e' || ch == 'E') && !exponent_seen && taken > 0) {
            exponent_seen = true;
            point_blocked = true;
            // A sign may follow the "e": "1e-5" is taken whole, while "1-5" stops after the 1.
            sign_blocked = false;
        } else {
            push_back_in_char();
            break;
        }
        text[taken++] = static_cast<char>(ch);
    }
    text[taken] = '\0';
    return taken == 0 ? 1 : 0;
}
