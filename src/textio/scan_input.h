// The system's formatted input engine. Directives look like scanf's but keep
// rules of their own: d u h o x e f s c and "[" (D O X E F long), g is no
// conversion, a lone sign is an integer, the default field width is 127.
#pragma once

#include <cstdarg>
#include <cstdint>

struct stream;

// With 0: the next character (0 to 255) or -1 at the end of the input.
// With 1: pushes the last character got back and returns it, or -1.
using char_source = int (*)(int push_back);

// Returns the count of fields stored, or -1 when none was stored and the
// input is at its end.
std::int16_t scan_input(char_source source, const char* format, ...);
std::int16_t scan_input_list(char_source source, const char* format, va_list pointers);

std::int16_t stream_scan(stream* input, const char* format, ...);
std::int16_t stdin_scan(const char* format, ...);
