#pragma once

#include <cstdint>

// -1, 0 or 1, comparing with ASCII letters folded to upper case.
std::int16_t compare_nocase(const char* left, const char* right);
