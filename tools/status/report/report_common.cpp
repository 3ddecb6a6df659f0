#include <cstdarg>
#include <cstdio>

#include "report/report_text.h"
#include "textio/format_output.h"

namespace {

std::string collected;

int collect(int ch) {
    collected.push_back(static_cast<char>(ch));
    return ch;
}

}  // namespace

std::string file_number(double value, const char* format) {
    collected.clear();
    format_output(collect, format, value);
    return collected;
}

std::string time_text(const time_record* time) {
    return formatted("%04d-%02d-%02d %02d:%02d:%02d", time->tm_year + 1900, time->tm_mon + 1, time->tm_mday,
                     time->tm_hour, time->tm_min, time->tm_sec);
}

std::string formatted(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    /* the length was measured by the call above */
    static_cast<void>(std::vsnprintf(text.data(), text.size() + 1, format, again));
    va_end(again);
    return text;
}
