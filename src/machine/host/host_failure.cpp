#include "machine/host/host_failure.h"

#include <cstdio>
#include <cstring>

void host_describe_failure(char* text, std::size_t size, const char* what, const char* object,
                           int error_number) {
    const char* name = strerrorname_np(error_number);
    char unnamed[24];
    if (name == nullptr) {
        static_cast<void>(std::snprintf(unnamed, sizeof unnamed, "errno %d", error_number));
        name = unnamed;
    }
    int length = std::snprintf(text, size, "%s %s: %s (%s).\n", what, object,
                               std::strerror(error_number), name);
    /* a line cut short by the buffer still ends the way every failure line does */
    if (length < 0 || static_cast<std::size_t>(length) >= size) {
        text[size - 2] = '\n';
        text[size - 1] = '\0';
    }
}
