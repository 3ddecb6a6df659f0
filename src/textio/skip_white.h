#pragma once

#include <cstdint>

#include "textio/scan_state.h"

// Gets characters while they are white space and pushes the first other one
// back; -1 when that push back fails (the input has ended), else 0. Inline:
// every field and every blank of a format begins with it. White space on
// loan (a loan is asked for when none is held) is passed over in place, and
// the first other character, when the loan holds it, is left there unread
// rather than got and pushed back: the next get takes it all the same.
inline std::int16_t skip_white() {
    if (!got_char_held && (lent_next != lent_end || renew_loan())) {
        const unsigned char* next = lent_next;
        const unsigned char* end = lent_end;
        while (next != end && is_white_char(*next)) ++next;
        lent_next = next;
        if (next != end) return 0;
    }
    int ch = next_in_char();
    if (is_white_char(ch)) {
        loan_walk walk = walk_loan();
        do ch = next_walk_char(&walk);
        while (is_white_char(ch));
        end_walk(&walk);
    }
    last_got_char = ch;
    return push_back_in_char() == -1 ? -1 : 0;
}
