// Numbers and dates put into text the model returns, as printf would write them.
#pragma once

#include <string>

// printf into a string.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
