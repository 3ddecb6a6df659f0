/*
 * Hands out the input of one scan: a character pushed back first, then lent ones, then one got by
 * a call. The source learns how many lent characters were used only when their loan ends.
 */
#include "textio/scan_state.h"

const run_source* current_source = nullptr;
std::int16_t field_width = 0;
int last_got_char = -1;
bool got_char_held = false;
const unsigned char* lent_first = nullptr;
const unsigned char* lent_next = nullptr;
const unsigned char* lent_end = nullptr;

void end_loan() {
    if (lent_first != nullptr) current_source->take(static_cast<std::int16_t>(lent_next - lent_first));
    lent_first = nullptr;
    lent_next = nullptr;
    lent_end = nullptr;
}

bool renew_loan() {
    end_loan();
    const unsigned char* bytes = nullptr;
    std::int16_t count = current_source->lend(&bytes);
    if (count <= 0) return false;
    lent_first = bytes;
    lent_next = bytes;
    lent_end = bytes + count;
    return true;
}

int next_in_char() {
    if (got_char_held) {
        // last_got_char keeps its value, so the same character can be pushed back again.
        got_char_held = false;
        return last_got_char;
    }
    if (loan_at_hand()) {
        last_got_char = *lent_next++;
    } else {
        last_got_char = current_source->get(0);
    }
    return last_got_char;
}
