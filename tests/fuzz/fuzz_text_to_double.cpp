// Any text: the conversion reads only up to its NUL, always ends, and gives
// the same bits as the recipe taken step by step in double arithmetic; the
// information file's g text of the result fits its field.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "textio/double_to_text.h"
#include "textio/text_to_double.h"

namespace {

double stepwise(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    double number = 0.0;
    std::int16_t scale = 0;
    bool point_seen = false;
    for (;; ++text) {
        if (*text >= '0' && *text <= '9') {
            number = number * 10.0;
            number = number + (*text - '0');
            if (point_seen) scale = static_cast<std::int16_t>(scale - 1);
        } else if (*text == '.' && !point_seen) {
            point_seen = true;
        } else {
            break;
        }
    }
    if (*text == 'e' || *text == 'E') {
        ++text;
        bool exponent_negative = false;
        if (*text == '-' || *text == '+') exponent_negative = *text++ == '-';
        std::int16_t exponent = 0;
        for (; *text >= '0' && *text <= '9'; ++text) exponent = static_cast<std::int16_t>(exponent * 10 + (*text - '0'));
        scale = static_cast<std::int16_t>(exponent_negative ? scale - exponent : scale + exponent);
    }
    for (; scale < 0; ++scale) number = number / 10.0;
    for (; scale > 0; --scale) number = number * 10.0;
    return negative ? -number : number;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    double value = text_to_double(text.data());
    double expected = stepwise(text.data());
    if (std::memcmp(&value, &expected, sizeof value) != 0) std::abort();

    char field[13 + 7 + 1];
    double_to_text(value, field, 13, STYLE_G);
    if (std::strlen(field) > 20) std::abort();
    return 0;
}
