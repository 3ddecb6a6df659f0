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

int get_past_loan() {
    end_loan();
    if (current_source->lend != nullptr) {
        const unsigned char* bytes = nullptr;
        std::int16_t count = current_source->lend(&bytes);
        if (count > 0) {
            lent_first = bytes;
            lent_next = bytes + 1;
            lent_end = bytes + count;
            return *bytes;
        }
    }
    return current_source->get(0);
}
