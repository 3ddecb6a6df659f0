#pragma once

#include <cstdint>

// Decimal text to a 16-bit integer: skips blanks and tabs, takes one sign,
// accumulates digits with 16-bit wrap-around and stops at the first other
// character; the sign is applied last.
std::int16_t decimal_to_int16(const char* text);
