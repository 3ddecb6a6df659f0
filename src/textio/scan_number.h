#pragma once

#include <cstdint>

#include "textio/scan_state.h"

// The text of a decimal number, within field_width and at most
// NUMBER_TEXT_MAX characters, converted as it is taken: the same double as
// text_to_double of that text. Returns 1 if it took no character (*value is
// then untouched), else 0.
std::int16_t scan_number(double* value);
