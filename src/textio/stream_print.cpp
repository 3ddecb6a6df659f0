/*
 * Prints through format_output_list, whose sink receives only a character; stream_print therefore
 * leaves its destination in a variable for stream_sink, while stdout_sink names std_out itself.
 */
#include "runtime/stream.h"
#include "textio/format_output.h"

namespace {

/* the stream that the sink of stream_print writes to */
stream* current_out_stream = nullptr;

int stream_sink(int ch) { return stream_put(current_out_stream, ch); }

int stdout_sink(int ch) { return stream_put(std_out, ch); }

}  // namespace

std::int16_t stream_print(stream* destination, const char* format, ...) {
    // Must come before the formatting, as the sink reads it for each character.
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
