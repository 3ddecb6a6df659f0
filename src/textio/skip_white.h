#pragma once

#include <cstdint>

#include "textio/scan_state.h"

// Gets characters while they are white space and pushes the first other one
// back; -1 when that push back fails (the input has ended), else 0. Inline:
// every field and every blank of a format begins with it.
inline std::int16_t skip_white() {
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
