#include "textio/compare_nocase.h"

namespace {

// Only a-z fold; bytes from 128 up stay as they are and sort last.
int upper(char ch) {
    int byte = static_cast<unsigned char>(ch);
    return byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte;
}

}  // namespace

std::int16_t compare_nocase(const char* left, const char* right) {
    while (*left != '\0' && upper(*left) == upper(*right)) {
        ++left;
        ++right;
    }
    if (*left == '\0' && *right == '\0') return 0;
    return upper(*left) < upper(*right) ? -1 : 1;
}
