#include "runtime/stream.h"
#include "textio/scan_input.h"

namespace {

/* the stream that the source of stream_scan reads, and its last character got */
stream* current_in_stream = nullptr;
int stream_last_in_char = 0;

/* the last character got from standard input */
int stdin_last_in_char = 0;

int stream_source(int push_back) {
    if (push_back != 0) {
        stream_last_in_char = stream_unget(current_in_stream, stream_last_in_char);
        return stream_last_in_char;
    }
    /* a push back after the end must fail, so the end counts as the last character got */
    if (stream_eof(current_in_stream) != 0) {
        stream_last_in_char = -1;
        return -1;
    }
    stream_last_in_char = stream_get(current_in_stream);
    return stream_last_in_char;
}

std::int16_t stream_lend_source(const unsigned char** bytes) {
    return static_cast<std::int16_t>(stream_lend(current_in_stream, bytes));
}

void stream_take_source(std::int16_t count) { stream_take(current_in_stream, count); }

constexpr run_source stream_runs = {stream_source, stream_lend_source, stream_take_source};

int stdin_source(int push_back) {
    if (push_back != 0) {
        stdin_last_in_char = stream_unget(std_in, stdin_last_in_char);
        return stdin_last_in_char;
    }
    /* a push back after the end must fail, so the end counts as the last character got */
    if (stream_eof(std_in) != 0) {
        stdin_last_in_char = -1;
        return -1;
    }
    stdin_last_in_char = stream_get(std_in);
    return stdin_last_in_char;
}

/* standard input lends nothing: each read of it lets out the lines held for the other standard streams */
constexpr run_source stdin_runs = {stdin_source, nullptr, nullptr};

}  // namespace

std::int16_t stream_scan(stream* input, const char* format, ...) {
    current_in_stream = input;
    stream_last_in_char = 0;
    va_list pointers;
    va_start(pointers, format);
    std::int16_t stored = scan_input_list(&stream_runs, format, pointers);
    va_end(pointers);
    return stored;
}

std::int16_t stdin_scan(const char* format, ...) {
    stdin_last_in_char = 0;
    va_list pointers;
    va_start(pointers, format);
    std::int16_t stored = scan_input_list(&stdin_runs, format, pointers);
    va_end(pointers);
    return stored;
}
