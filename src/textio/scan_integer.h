#pragma once

#include <cstdint>

#include "textio/scan_state.h"

// An optional sign and digits of the base, within field_width; digits and
// values are the same tail of in_digits and in_digit_values (pointers into
// those tables). Returns the count of characters consumed, 0 meaning failure.
std::int16_t scan_integer(const char* digits, const std::int8_t* values, std::int16_t base,
                          std::int32_t* result);
