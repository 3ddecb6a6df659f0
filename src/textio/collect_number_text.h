#pragma once

#include <cstdint>

#include "textio/scan_state.h"

// Collects the text of a decimal number, within field_width and at most
// NUMBER_TEXT_MAX characters, NUL-terminated. Returns 1 if it collected no
// character, else 0.
std::int16_t collect_number_text(char* text);
