#include "textio/scan_number.h"

#include "textio/convert_number_text.h"

namespace {

bool is_digit(int ch) { return static_cast<unsigned int>(ch - '0') <= 9U; }

// Gets the characters of the field that form number text, as
// convert_number_text reads it, into text; returns the count. The first
// character that does not fit is pushed back.
int collect_number_text(int limit, unsigned char* text) {
    int taken = 0;
    bool point_seen = false;
    int exponent_at = -1; /* where the "e" is, once taken */
    while (taken < limit) {
        const int ch = next_in_char();
        const bool sign = ch == '-' || ch == '+';
        const bool letter_e = ch == 'e' || ch == 'E';
        bool fits = false;
        if (exponent_at < 0) {
            fits = (sign && taken == 0) || is_digit(ch) || (ch == '.' && !point_seen) || (letter_e && taken > 0);
            if (ch == '.') point_seen = true;
            if (letter_e) exponent_at = taken;
        } else {
            fits = (sign && taken == exponent_at + 1) || is_digit(ch);
        }
        if (!fits) {
            push_back_in_char();
            break;
        }
        text[taken] = static_cast<unsigned char>(ch);
        ++taken;
    }
    return taken;
}

}  // namespace

std::int16_t scan_number(double* value) {
    const int limit = field_width < NUMBER_TEXT_MAX ? field_width : NUMBER_TEXT_MAX;
    /* A field that the loan holds to its end is read in place, the
       character after it left unread on loan (as if got and pushed back);
       any other is got into a work area and read there. */
    int taken = got_char_held ? -1 : convert_number_text(lent_next, lent_end, limit, value);
    if (taken >= 0) {
        lent_next += taken;
    } else {
        unsigned char text[NUMBER_TEXT_MAX];
        taken = collect_number_text(limit, text);
        convert_number_text(text, text + taken, taken, value);
    }
    field_width = static_cast<std::int16_t>(field_width - taken);
    return taken == 0 ? 1 : 0;
}
