// The system's formatted input engine. Directives look like scanf's but keep
// rules of their own: d u h o x e f s c and "[" (D O X E F long), g is no
// conversion, a lone sign is an integer, the default field width is 127.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "textio/char_source.h"

struct stream;


// Returns the count of fields stored, or -1 when none was stored and the
// input is at its end. scan_input gets every character by a call;
// scan_lent_input walks what the source lends and calls for the rest, with
// the same results.
std::int16_t scan_input(char_source source, const char* format, ...);
std::int16_t scan_lent_input(const run_source* source, const char* format, ...);
std::int16_t scan_input_list(const run_source* source, const char* format, va_list pointers);

std::int16_t stream_scan(stream* input, const char* format, ...);
std::int16_t stdin_scan(const char* format, ...);
