// Where the formatted input engine takes its characters from.
#pragma once

// With 0: the next character (0 to 255) or -1 at the end of the input.
// With 1: pushes the last character got back and returns it, or -1.
using char_source = int (*)(int push_back);
