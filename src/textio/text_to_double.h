#pragma once

// Reads as much of the text as forms a number, digit by digit in double
// arithmetic, and ignores the rest; never fails.
double text_to_double(const char* text);
