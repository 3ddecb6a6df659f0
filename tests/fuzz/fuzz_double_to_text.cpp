// A double, a precision and a style: the text ends, stays within the room the
// interface promises, and a smaller work area is never overrun.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "textio/double_to_text.h"
#include "textio/text_to_double.h"

namespace {

/* digits before the point of the f text of the largest double, carry included */
constexpr std::size_t MOST_INTEGER_DIGITS = 310;

std::size_t promised_room(std::int16_t precision, std::int16_t style) {
    std::size_t digits = static_cast<std::size_t>(precision);
    if (style == STYLE_E) return digits + 8;
    if (style == STYLE_G) return digits + 7;
    return digits + 2 + MOST_INTEGER_DIGITS;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 12) return 0;
    double value;
    std::memcpy(&value, data, sizeof value);
    std::uint16_t raw_precision;
    std::memcpy(&raw_precision, data + 8, sizeof raw_precision);
    std::int16_t precision = static_cast<std::int16_t>(raw_precision % 400);
    if ((data[10] & 0x80) != 0) precision = static_cast<std::int16_t>(-precision);
    std::int16_t style = static_cast<std::int16_t>(data[10] % 3);
    std::int32_t capacity = data[11] % 64 + 1;

    if (precision >= 0) {
        static char text[400 + 8 + MOST_INTEGER_DIGITS + 2];
        std::size_t room = promised_room(precision, style);
        text[room + 1] = '#';
        double_to_text(value, text, precision, style);
        if (std::strlen(text) > room || text[room + 1] != '#') std::abort();
        double back = text_to_double(text);
        if (value == value && back != back) std::abort();
    }

    char area[72];
    std::memset(area, '#', sizeof area);
    double_to_text_within(value, area, capacity, precision, style);
    if (area[capacity] != '#' || std::strlen(area) >= static_cast<std::size_t>(capacity)) std::abort();
    return 0;
}
