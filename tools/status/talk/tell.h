// A message on the standard error stream.
#pragma once

#include <string>

// What the write returns is not examined, as for every message of this
// program: there is nowhere left to tell its failure.
void tell(const char* text);
inline void tell(const std::string& text) { tell(text.c_str()); }
