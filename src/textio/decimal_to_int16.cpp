/*
 * Walks the text once, building the magnitude unsigned; text without digits gives 0.
 */
#include "textio/decimal_to_int16.h"

std::int16_t decimal_to_int16(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    std::uint16_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = static_cast<std::uint16_t>(value * 10U + static_cast<unsigned>(*text - '0'));
    }
    // "-32768" comes out exact: 32768 negated modulo 65536 is 32768 again, read as -32768.
    if (negative) value = static_cast<std::uint16_t>(0U - value);
    return static_cast<std::int16_t>(value);
}
