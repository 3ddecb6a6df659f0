// The system's formatted output engine. Directives look like printf's but keep
// rules of their own: flags only "-" then "0", the precision is a maximum
// length outside e, f and g, an unknown conversion is written as itself, and
// e, f and g always take a double.
#pragma once

#include <cstdarg>
#include <cstdint>

struct stream;

// Writes one character; returns -1 when it was not written, anything else on
// success.
using char_sink = int (*)(int ch);

/* no precision given in a directive */
constexpr std::int16_t NO_PRECISION = 10000;

// Arguments: a 16-bit integer (passed as int) for c, d, o, u, x and every
// "*"; std::int32_t after l; a double for e, f, g; a NUL-terminated text for
// s. Returns the count of characters written, or -1 once the sink failed.
std::int16_t format_output(char_sink sink, const char* format, ...);
std::int16_t format_output_list(char_sink sink, const char* format, va_list arguments);

std::int16_t stream_print(stream* destination, const char* format, ...);
std::int16_t stdout_print(const char* format, ...);
