#pragma once

#include <cstdint>

// Converts the integer at value (size 2 or 4 bytes) into digits that end just
// before end, and returns where they begin; the caller places the NUL at end.
// Base 8, 10 or 16 converts it as unsigned; a negative base converts it as
// signed in the base's magnitude (-10 for d), with "-" before a negative value.
char* integer_to_digits(const void* value, std::int16_t base, char* end, std::int16_t size);
