// Any format. The harness reads the format's directives as the engine does,
// so that every directive gets an argument of the kind it takes, and runs
// the format a directive at a time; the argument values come from the bytes
// after the format's NUL. The sink may be told to fail.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "textio/format_output.h"

namespace {

// Characters accepted in the current run. The sink receives only a character, so its state has to
// live outside it.
std::size_t sunk = 0;
// How many characters a run may sink before failure; SIZE_MAX means no failure.
std::size_t fail_after = SIZE_MAX;
bool sink_failed = false;

// A refused character is not counted, so once the limit is reached every further call in that run
// fails too.
int counting_sink(int ch) {
    if (sunk == fail_after) {
        sink_failed = true;
        return -1;
    }
    ++sunk;
    return ch;
}

struct value_bytes {
    const std::uint8_t* next;
    const std::uint8_t* end;
};

// Copies bytes because the input may not be aligned for Value. When too few remain it returns zero
// and consumes nothing: with three bytes left a double is 0.0, and a later one-byte take can still
// use them.
template <typename Value>
Value take(value_bytes* bytes) {
    Value value{};
    std::size_t count = sizeof value;
    if (static_cast<std::size_t>(bytes->end - bytes->next) < count) return value;
    std::memcpy(&value, bytes->next, count);
    bytes->next += count;
    return value;
}

enum class kind { none, short_int, long_int, text, real };

struct directive {
    std::size_t end;  /* just past the directive */
    int stars;
    kind argument;
};

// Expects at to index a percent sign. In "%-5.*ld" read from 0, the star adds one int argument,
// the l makes the d a long_int, and end is 7.
directive read_directive(const std::string& format, std::size_t at) {
    directive found{at + 1, 0, kind::none};
    std::size_t& next = found.end;
    auto digits = [&] {
        while (next < format.size() && format[next] >= '0' && format[next] <= '9') ++next;
    };
    if (next < format.size() && format[next] == '-') ++next;
    if (next < format.size() && format[next] == '0') ++next;
    if (next < format.size() && format[next] == '*') {
        ++found.stars;
        ++next;
    } else {
        digits();
    }
    if (next < format.size() && format[next] == '.') {
        ++next;
        if (next < format.size() && format[next] == '*') {
            ++found.stars;
            ++next;
        } else {
            digits();
        }
    }
    bool long_size = false;
    if (next < format.size() && format[next] == 'l') {
        long_size = true;
        ++next;
    } else if (next < format.size() && format[next] == 'h') {
        ++next;
    }
    // The format stopped inside the directive: there is no value argument, but stars already
    // counted still need theirs.
    if (next >= format.size()) return found;
    switch (format[next]) {
        case 'd':
        case 'o':
        case 'u':
        case 'x':
            found.argument = long_size ? kind::long_int : kind::short_int;
            break;
        case 'c':
            found.argument = kind::short_int;
            break;
        case 's':
            found.argument = kind::text;
            break;
        case 'e':
        case 'f':
        case 'g':
            found.argument = kind::real;
            break;
        // Other letters take no value but are still consumed, so the second sign of "%%" does not
        // start another directive.
        default:
            break;
    }
    ++next;
    return found;
}

// Star arguments go before the value, in the order the directive names them. The sink's count
// restarts here, so the failure limit applies to each piece separately.
template <typename... Values>
void run(const std::string& piece, int stars, int first_star, int second_star, Values... values) {
    sunk = 0;
    sink_failed = false;
    std::int16_t count;
    if (stars == 0) {
        count = format_output(counting_sink, piece.c_str(), values...);
    } else if (stars == 1) {
        count = format_output(counting_sink, piece.c_str(), first_star, values...);
    } else {
        count = format_output(counting_sink, piece.c_str(), first_star, second_star, values...);
    }
    // The sink's count is narrowed like the 16-bit result before comparing: 40000 characters would
    // have to be reported as -25536. After a sink failure only -1 is accepted.
    if (sink_failed ? count != -1 : count != static_cast<std::int16_t>(sunk)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t* format_end = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    if (format_end == nullptr) format_end = data + size;
    std::string format(data, format_end);
    value_bytes bytes{format_end == data + size ? format_end : format_end + 1, data + size};
    fail_after = SIZE_MAX;
    std::uint8_t failure = take<std::uint8_t>(&bytes);
    // A byte of 5 lets five characters through and fails the sixth. With no bytes after the
    // format, take gives 0 and the first character fails.
    if (failure < 32) fail_after = failure;
    static const char* const texts[] = {"", "abc", "\xff\x01 text", "-12"};

    std::size_t start = 0;
    // The loop also runs at the end of the format, so trailing text is tested: "ab%dcd" runs as
    // "ab%d" and then "cd".
    for (std::size_t at = 0; at <= format.size();) {
        if (at < format.size() && format[at] != '%') {
            ++at;
            continue;
        }
        directive found = at < format.size() ? read_directive(format, at) : directive{at, 0, kind::none};
        std::string piece = format.substr(start, found.end - start);
        // Both star values are drawn even when unused. The remainder keeps them within -399 to
        // 399, which bounds the width and precision they can ask for.
        int first_star = take<std::int16_t>(&bytes) % 400;
        int second_star = take<std::int16_t>(&bytes) % 400;
        switch (found.argument) {
            case kind::none:
                run(piece, found.stars, first_star, second_star);
                break;
            case kind::short_int:
                run(piece, found.stars, first_star, second_star, static_cast<int>(take<std::int16_t>(&bytes)));
                break;
            case kind::long_int:
                run(piece, found.stars, first_star, second_star, take<std::int32_t>(&bytes));
                break;
            case kind::text:
                run(piece, found.stars, first_star, second_star, texts[take<std::uint8_t>(&bytes) % 4]);
                break;
            case kind::real:
                run(piece, found.stars, first_star, second_star, take<double>(&bytes));
                break;
        }
        if (at >= format.size()) break;
        start = at = found.end;
    }
    return 0;
}
