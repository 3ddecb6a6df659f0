#include "textio/text_to_double.h"

#include <cstdint>

namespace {

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

/* below this, whole * 10 + 9 stays under 2^53, so integer digits equal the
   double arithmetic's exactly */
constexpr std::uint64_t EXACT_WHOLE_LIMIT = 900719925474099U;

// Reads the digits and at most one point from *text on, into *whole while
// that is exact and into *number after it, and counts each digit after the
// point in *scale. Returns whether *whole still holds them all.
bool read_digits(const char** text, std::uint64_t* whole, double* number, std::int16_t* scale) {
    bool in_whole = true;
    bool point_seen = false;
    for (;; ++*text) {
        char ch = **text;
        if (is_digit(ch)) {
            if (in_whole && *whole < EXACT_WHOLE_LIMIT) {
                *whole = *whole * 10U + static_cast<std::uint64_t>(ch - '0');
            } else {
                if (in_whole) *number = static_cast<double>(*whole);
                in_whole = false;
                *number = *number * 10.0;
                *number = *number + (ch - '0');
            }
            if (point_seen) *scale = static_cast<std::int16_t>(*scale - 1);
        } else if (ch == '.' && !point_seen) {
            point_seen = true;
        } else {
            return in_whole;
        }
    }
}

// The exponent after "e" or "E" at *text, if there is one, added to scale.
std::int16_t add_exponent(const char* text, std::int16_t scale) {
    if (*text != 'e' && *text != 'E') return scale;
    ++text;
    bool exponent_negative = false;
    if (*text == '-' || *text == '+') exponent_negative = *text++ == '-';
    std::int16_t exponent = 0;
    for (; is_digit(*text); ++text) exponent = static_cast<std::int16_t>(exponent * 10 + (*text - '0'));
    return static_cast<std::int16_t>(exponent_negative ? scale - exponent : scale + exponent);
}

// Divides by ten in 16-bit pieces, highest first, so that no division is wider
// than 32 bits: the DOS build has no 64-bit divide. Returns the remainder.
std::uint32_t divide_by_ten(std::uint64_t* value) {
    std::uint64_t quotient = 0;
    std::uint32_t remainder = 0;
    for (int shift = 48; shift >= 0; shift -= 16) {
        std::uint32_t piece = (remainder << 16) | static_cast<std::uint32_t>((*value >> shift) & 0xFFFFU);
        quotient |= static_cast<std::uint64_t>(piece / 10U) << shift;
        remainder = piece % 10U;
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
    double number = 0.0;
    /* powers of ten still to apply; wraps at 16 bits like the exponent */
    std::int16_t scale = 0;
    bool in_whole = read_digits(&text, &whole, &number, &scale);
    scale = add_exponent(text, scale);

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
