#include "correct/two_rates.h"

// DOS knows nothing of boots nor of the time a PC was off: it keeps one rate,
// the file's factor.
void sum_two_rates(journal_state* /*journal*/, const inf_record* /*record*/, const journal_line* /*present*/,
                   two_rates_sum* sum) {
    *sum = two_rates_sum{};
}

void tell_two_rates_fallback(const char* /*inf_file*/, two_rates_outcome /*outcome*/) {}
