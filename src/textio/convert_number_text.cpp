#include "textio/convert_number_text.h"

#include <cstddef>
#include <cstdint>

#include "textio/decimal_digits.h"

namespace {

bool is_digit(int ch) { return static_cast<unsigned int>(ch - '0') <= 9U; }

// The exponent's sign and digits from *at (just past the "e"), up to stop,
// wrapped to 16 bits; *at moves past them.
std::int16_t take_exponent(const unsigned char** at, const unsigned char* stop) {
    const unsigned char* next = *at;
    bool exponent_negative = false;
    if (next != stop && (*next == '-' || *next == '+')) {
        exponent_negative = *next == '-';
        ++next;
    }
    std::int16_t exponent = 0;
    for (; next != stop && is_digit(*next); ++next) exponent = static_cast<std::int16_t>(exponent * 10 + (*next - '0'));
    *at = next;
    return exponent_negative ? static_cast<std::int16_t>(-exponent) : exponent;
}

}  // namespace

int convert_number_text(const unsigned char* first, const unsigned char* end, int limit, double* value) {
    const std::ptrdiff_t held = end - first;
    const std::ptrdiff_t room = limit > 0 ? limit : 0;
    /* past stop the field takes nothing: its width is used up there, or the
       characters at hand end */
    const unsigned char* stop = first + (held < room ? held : room);
    const unsigned char* at = first;
    bool negative = false;
    if (at != stop && (*at == '-' || *at == '+')) {
        negative = *at == '-';
        ++at;
    }
    decimal_digits digits;
    decimal_digits_start(&digits);
    bool point_seen = false;
    for (; at != stop; ++at) {
        if (is_digit(*at)) {
            decimal_digits_add(&digits, *at - '0', point_seen);
        } else if (*at == '.' && !point_seen) {
            point_seen = true;
        } else {
            break;
        }
    }
    std::int16_t exponent = 0;
    if (at != stop && (*at == 'e' || *at == 'E') && at != first) {
        ++at;
        exponent = take_exponent(&at, stop);
    }
    if (at == stop && held < room) return -1;
    if (at != first) {
        double number = decimal_digits_value(&digits, exponent);
        *value = negative ? -number : number;
    }
    return static_cast<int>(at - first);
}
