#pragma once

#include <cstdint>

/* styles of double_to_text: the distance of the conversion letter from e */
constexpr std::int16_t STYLE_E = 0;
constexpr std::int16_t STYLE_F = 1;
constexpr std::int16_t STYLE_G = 2;

// Writes the decimal text of value, NUL-terminated, digit by digit in double
// arithmetic: at most 16 digits are computed, any further ones are "0".
void double_to_text(double value, char* buffer, std::int16_t precision, std::int16_t style);
