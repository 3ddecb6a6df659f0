// The arithmetic of number text taken a character at a time: digits times
// ten plus the digit, then one rounded division by ten for every power of
// ten the point and the exponent take away (a multiplication for every one
// they add). Shared by text_to_double, which walks a text, and by the
// number fields of scan_input, which convert while they collect.
#pragma once

#include <cstdint>

/* below this, whole * 10 + 9 stays under 2^53, so integer digits equal the
   double arithmetic's exactly */
constexpr std::uint64_t EXACT_WHOLE_LIMIT = 900719925474099U;

/* whole once it can no longer hold the digits exactly: above every exact
   whole, so one comparison tells both */
constexpr std::uint64_t WHOLE_NOT_EXACT = ~std::uint64_t{0};

struct decimal_digits {
    /* the digits so far, held as an integer while that is exact, else
       WHOLE_NOT_EXACT */
    std::uint64_t whole;
    /* whole without its trailing zero digits, and the count of them */
    std::uint64_t whole_before_zeros;
    std::int16_t trailing_zeros;
    /* the digits once whole could no longer hold them exactly */
    double number;
    /* powers of ten still to apply; wraps at 16 bits like the exponent */
    std::int16_t scale;
};

inline void decimal_digits_start(decimal_digits* digits) {
    *digits = decimal_digits{0U, 0U, 0, 0.0, 0};
}

// One digit (0 to 9); after_point counts it as a tenth of what came before.
inline void decimal_digits_add(decimal_digits* digits, int digit, bool after_point) {
    if (digits->whole < EXACT_WHOLE_LIMIT) {
        digits->whole = digits->whole * 10U + static_cast<std::uint64_t>(digit);
        if (digit == 0) {
            ++digits->trailing_zeros;
        } else {
            digits->whole_before_zeros = digits->whole;
            digits->trailing_zeros = 0;
        }
    } else {
        if (digits->whole != WHOLE_NOT_EXACT) digits->number = static_cast<double>(digits->whole);
        digits->whole = WHOLE_NOT_EXACT;
        digits->number = digits->number * 10.0;
        digits->number = digits->number + digit;
    }
    if (after_point) digits->scale = static_cast<std::int16_t>(digits->scale - 1);
}

// The value with the exponent applied (already wrapped to 16 bits, signed),
// not yet negated.
inline double decimal_digits_value(const decimal_digits* digits, std::int16_t exponent) {
    std::int16_t scale = static_cast<std::int16_t>(digits->scale + exponent);
    double number = digits->number;
    if (digits->whole != WHOLE_NOT_EXACT) {
        /* Steps that lose nothing are taken in integers: tens of zero are
           zero, and a division of a whole number that ten divides is exact,
           so dividing away a trailing zero gives the same double as the
           rounded division would. */
        std::uint64_t whole = digits->whole;
        if (whole == 0U) scale = 0;
        if (scale < 0 && digits->trailing_zeros > 0) {
            /* the zeros the scale leaves go back on, rarely more than a few */
            whole = digits->whole_before_zeros;
            for (std::int16_t kept = static_cast<std::int16_t>(digits->trailing_zeros + scale); kept > 0; --kept) {
                whole = whole * 10U;
            }
            scale = static_cast<std::int16_t>(digits->trailing_zeros < -scale ? scale + digits->trailing_zeros : 0);
        }
        number = static_cast<double>(whole);
    }
    for (; scale < 0; ++scale) number = number / 10.0;
    for (; scale > 0; --scale) number = number * 10.0;
    return number;
}
