/*
 * Matches stream_open's mode strings exactly.
 */
#include "runtime/same_text.h"

bool same_text(const char* left, const char* right) {
    while (*left != '\0' && *left == *right) {
        ++left;
        ++right;
    }
    // Equal only when both ended: "r" against "r+" compares NUL with '+'.
    return *left == *right;
}
