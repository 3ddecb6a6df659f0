// What the user typed before pressing Enter in the guided comparison.
#pragma once

#include <cstdint>

constexpr int REFERENCE_WHOLE_MINUTE = 0;  /* nothing: the reference shows a whole minute */
constexpr int REFERENCE_TYPED = 1;         /* a time of day: the reference shows it */
constexpr int REFERENCE_WRONG = 2;         /* neither */

// Reads one line without its newline: blanks alone, or H:MM or H:MM:SS
// (hour 0-23, one or two digits; minutes and seconds two digits each) with
// blanks around it. For REFERENCE_TYPED sets *typed_ms to that time of day in
// milliseconds from midnight.
int read_reference_line(const char* line, std::int32_t* typed_ms);
