/*
 * Joins the C library's reason and symbolic name for an errno value; a null name selects the form
 * that prints the number.
 */
#include "runtime/os_error.h"

#include <cstdio>
#include <cstring>

void os_error_text(int error_number, char* text, std::size_t size) {
    const char* name = strerrorname_np(error_number);
    const char* reason = std::strerror(error_number);
    if (name != nullptr) {
        static_cast<void>(std::snprintf(text, size, "%s (%s)", reason, name));
    } else {
        static_cast<void>(std::snprintf(text, size, "%s (errno %d)", reason, error_number));
    }
}
