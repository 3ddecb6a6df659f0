// Where the formatted input engine takes its characters from.
#pragma once

#include <cstdint>

// With 0: the next character (0 to 255) or -1 at the end of the input.
// With 1: pushes the last character got back and returns it, or -1.
using char_source = int (*)(int push_back);

// A source that can also lend the characters it already holds, so that a
// field walks them in place instead of making a call for each.
// lend: the next characters as they stand, none of them to be translated
// or dropped (*bytes set to the first); returns how many, 0 when it has
// none to lend now (the next is then got by a call). After a loan the
// source's next call is take, with the count of the lent characters
// used, which are then got. lend is null for a source that lends nothing.
struct run_source {
    char_source get;
    std::int16_t (*lend)(const unsigned char** bytes);
    void (*take)(std::int16_t count);
};
