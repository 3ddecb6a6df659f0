#pragma once

#include <cstdint>

/* styles of double_to_text: the distance of the conversion letter from e */
constexpr std::int16_t STYLE_E = 0;
constexpr std::int16_t STYLE_F = 1;
constexpr std::int16_t STYLE_G = 2;

// Writes the decimal text of value, NUL-terminated, digit by digit in double
// arithmetic: at most 16 digits are computed, any further ones are "0".
// An infinity gives "inf" or "-inf", a value that is not a number "nan".
// The buffer must hold the whole text: precision + 8 characters in e style,
// precision + 7 in g style, in f style precision + 2 and one for each digit
// before the point; and the NUL.
void double_to_text(double value, char* buffer, std::int16_t precision, std::int16_t style);

// The same text, cut so that it and its NUL fit in capacity characters
// (capacity at least 1): for a work area that may be too small.
void double_to_text_within(double value, char* buffer, std::int32_t capacity, std::int16_t precision,
                           std::int16_t style);
