// Interim engine: only what the command line's messages need (%s, %d, %%).
#include "textio/format_output.h"

#include "runtime/stream.h"

namespace {

stream* current_out_stream = nullptr;

int stream_sink(int ch) { return stream_put(current_out_stream, ch); }
int stdout_sink(int ch) { return stream_put(std_out, ch); }

}  // namespace

std::int16_t format_output_list(char_sink sink, const char* format, va_list arguments) {
    std::int16_t count = 0;
    for (const char* at = format; *at != '\0'; ++at) {
        if (*at != '%' || at[1] == '\0') {
            if (sink(*at) == -1) return -1;
            ++count;
            continue;
        }
        ++at;
        char digits[12];
        const char* text = digits;
        if (*at == 's') {
            text = va_arg(arguments, const char*);
        } else if (*at == 'd') {
            int value = va_arg(arguments, int);
            char* end = digits + sizeof digits - 1;
            *end = '\0';
            unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
            do {
                *--end = static_cast<char>('0' + magnitude % 10);
                magnitude /= 10;
            } while (magnitude != 0);
            if (value < 0) *--end = '-';
            text = end;
        } else {
            digits[0] = *at;
            digits[1] = '\0';
        }
        for (; *text != '\0'; ++text) {
            if (sink(static_cast<unsigned char>(*text)) == -1) return -1;
            ++count;
        }
    }
    return count;
}

std::int16_t format_output(char_sink sink, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::int16_t count = format_output_list(sink, format, arguments);
    va_end(arguments);
    return count;
}

std::int16_t stream_print(stream* destination, const char* format, ...) {
    current_out_stream = destination;
    va_list arguments;
    va_start(arguments, format);
    std::int16_t count = format_output_list(stream_sink, format, arguments);
    va_end(arguments);
    return count;
}

std::int16_t stdout_print(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::int16_t count = format_output_list(stdout_sink, format, arguments);
    va_end(arguments);
    return count;
}
