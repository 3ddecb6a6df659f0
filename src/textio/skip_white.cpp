#include "textio/skip_white.h"

std::int16_t skip_white() {
    for (;;) {
        if (!got_char_held && loan_at_hand()) {
            const unsigned char* next = lent_next;
            const unsigned char* end = lent_end;
            while (next != end && is_white_char(*next)) ++next;
            lent_next = next;
            if (next != end) return 0;
            continue;
        }
        /* the character held, or one got by a call where nothing is lent */
        int ch = next_in_char();
        if (!is_white_char(ch)) return push_back_in_char() == -1 ? -1 : 0;
    }
}
