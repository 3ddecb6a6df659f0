/*
 * Formats in two passes over the same arguments: one measures the text, the other fills a string
 * of that length.
 */
#include "model/formatted.h"

#include <cstdarg>
#include <cstdio>

std::string formatted(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    // The measuring pass uses up arguments, so the second pass needs its own copy.
    va_copy(again, arguments);
    int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    /* the length was measured by the call above */
    static_cast<void>(std::vsnprintf(text.data(), text.size() + 1, format, again));
    va_end(again);
    return text;
}
