#include "textio/text_to_double.h"

#include <cstdint>

namespace {

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

/* below this, whole * 10 + 9 stays under 2^53, so integer digits equal the
   double arithmetic's exactly */
constexpr std::uint64_t EXACT_WHOLE_LIMIT = 900719925474099u;

// Divides by ten in 16-bit pieces, highest first, so that no division is wider
// than 32 bits: the DOS build has no 64-bit divide. Returns the remainder.
std::uint32_t divide_by_ten(std::uint64_t* value) {
    std::uint64_t quotient = 0;
    std::uint32_t remainder = 0;
    for (int shift = 48; shift >= 0; shift -= 16) {
        std::uint32_t piece = (remainder << 16) | static_cast<std::uint32_t>((*value >> shift) & 0xFFFFu);
        quotient |= static_cast<std::uint64_t>(piece / 10u) << shift;
        remainder = piece % 10u;
    }
    *value = quotient;
    return remainder;
}

}  // namespace

double text_to_double(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';

    /* the digits so far, held as an integer while that is exact */
    std::uint64_t whole = 0;
    bool in_whole = true;
    double number = 0.0;
    /* powers of ten still to apply; wraps at 16 bits like the exponent */
    std::int16_t scale = 0;
    bool point_seen = false;
    for (;; ++text) {
        if (is_digit(*text)) {
            if (in_whole && whole < EXACT_WHOLE_LIMIT) {
                whole = whole * 10u + static_cast<std::uint64_t>(*text - '0');
            } else {
                if (in_whole) number = static_cast<double>(whole);
                in_whole = false;
                number = number * 10.0;
                number = number + (*text - '0');
            }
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
        for (; is_digit(*text); ++text) exponent = static_cast<std::int16_t>(exponent * 10 + (*text - '0'));
        scale = static_cast<std::int16_t>(exponent_negative ? scale - exponent : scale + exponent);
    }

    if (in_whole) {
        /* Steps that lose nothing are taken in integers: tens of zero are
           zero, and a division of a whole number that ten divides is exact. */
        if (whole == 0) scale = 0;
        for (; scale < 0; ++scale) {
            std::uint64_t divided = whole;
            if (divide_by_ten(&divided) != 0) break;
            whole = divided;
        }
        number = static_cast<double>(whole);
    }

    for (; scale < 0; ++scale) number = number / 10.0;
    for (; scale > 0; --scale) number = number * 10.0;
    return negative ? -number : number;
}
