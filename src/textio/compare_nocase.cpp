#include "textio/compare_nocase.h"

namespace {

// Only a-z fold; bytes from 128 up stay as they are and sort last.
int upper(char ch) {
    int byte = static_cast<unsigned char>(ch);
    return byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte;
}

}  // namespace

std::int16_t compare_nocase(const char* a, const char* b) {
    while (*a != '\0' && upper(*a) == upper(*b)) {
        ++a;
        ++b;
    }
    if (*a == '\0' && *b == '\0') return 0;
    return upper(*a) < upper(*b) ? -1 : 1;
}
