/*
 * Checks the exact text a double turns into in the three styles, and then the limits of the
 * conversion: sixteen computed digits, values that are not finite, the room a text may take and a
 * negative precision. Most checks go through text_of, which converts into a roomy buffer, while
 * the bounded variant is run on a small work area with guard bytes behind it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "textio/double_to_text.h"

namespace {

struct text_case {
    double value;
    // Digits after the point for STYLE_E and STYLE_F, but significant digits for STYLE_G:
    // 12345.678 at 13 has five digits before the point and eight after it.
    std::int16_t precision;
    std::int16_t style;
    const char* text;
};

std::string text_of(double value, std::int16_t precision, std::int16_t style) {
    // The longest text asked for here is the largest negative double in STYLE_F at precision 40: a
    // sign, 309 digits, the point and 40 decimals, 351 characters and the closing null.
    char buffer[400];
    // Filled with a visible character so that a zero byte already in the buffer cannot pass for
    // the terminator the conversion has to write.
    std::memset(buffer, '#', sizeof buffer);
    double_to_text(value, buffer, precision, style);
    return buffer;
}

// The information file's g texts and the recipe's corner cases: rounding
// away from zero, carries into a new digit, the form chosen before rounding.
constexpr text_case recipe_cases[] = {
    {0.0, 13, STYLE_G, "0.000000000000"},
    {1.5e-05, 13, STYLE_G, "1.500000000000e-05"},
    {-0.25, 13, STYLE_G, "-0.2500000000000"},
    {12345.678, 13, STYLE_G, "12345.67800000"},
    {0.0, 7, STYLE_G, "0.000000"},
    {12.0, 7, STYLE_G, "12.00000"},
    {-25.0, 7, STYLE_G, "-25.00000"},
    {1.157407407407e-05, 13, STYLE_G, "1.157407407407e-05"},
    {-0.0, 13, STYLE_G, "0.000000000000"},

    {0.0, 2, STYLE_E, "0.00e+00"},
    {9.9996, 3, STYLE_E, "1.000e+01"},
    {1e100, 3, STYLE_E, "1.000e+100"},
    {-1.0, 0, STYLE_E, "-1e+00"},
    {4.9e-324, 2, STYLE_E, "4.94e-324"},
    {1.7976931348623157e308, 4, STYLE_E, "1.7977e+308"},
    {0.5, 0, STYLE_F, "1"},
    {2.5, 0, STYLE_F, "3"},
    {0.3, 0, STYLE_F, "0."},
    {-0.0001, 2, STYLE_F, "-0.00"},
    {1e20, 6, STYLE_F, "100000000000000000000.000000"},
    {1.0 / 3.0, 20, STYLE_F, "0.33333333333333330000"},
    {0.05, 3, STYLE_F, "0.050"},
    {0.096, 2, STYLE_F, "0.10"},
    {123456789.0, 6, STYLE_G, "1.23457e+08"},
    {100000.0, 6, STYLE_G, "100000"},
    {1000000.0, 6, STYLE_G, "1.00000e+06"},
    {0.000123456, 6, STYLE_G, "0.000123456"},
    {1.234e-05, 3, STYLE_G, "1.23e-05"},
    {9.9996, 3, STYLE_G, "10.00"},
    {999.96, 3, STYLE_G, "1000"},
    {9999999.6, 7, STYLE_G, "10000000"},
    {-9.99999999999996e-05, 13, STYLE_G, "-1.000000000000e-04"},
};

// Shows why the form is fixed before rounding: 9.9996 in STYLE_G at 3 has one digit before the
// point, so it gets two decimals, and the carry then makes it 10.00, one digit more than asked
// for.
TEST(DoubleToText, FollowsTheRecipe) {
    for (const text_case& row : recipe_cases) {
        EXPECT_EQ(text_of(row.value, row.precision, row.style), row.text)
            << "value " << row.value << " precision " << row.precision << " style " << row.style;
    }
}

// Digits past the sixteenth are zeros, whatever the value holds there.
TEST(DoubleToText, ComputesSixteenDigitsAtMost) {
    // Precision 19 asks for twenty digits with the leading one, so the last four are zeros; the 18
    // of STYLE_G below counts all digits, so two are.
    EXPECT_EQ(text_of(3.141592653589793238, 19, STYLE_E), "3.1415926535897930000e+00");
    EXPECT_EQ(text_of(2.0 / 3.0, 18, STYLE_G), "0.666666666666666600");
}

TEST(DoubleToText, NonFiniteValuesEnd) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    for (std::int16_t style : {STYLE_E, STYLE_F, STYLE_G}) {
        EXPECT_EQ(text_of(infinity, 13, style), "inf");
        EXPECT_EQ(text_of(-infinity, 13, style), "-inf");
        EXPECT_EQ(text_of(std::numeric_limits<double>::quiet_NaN(), 13, style), "nan");
    }
}

// The documented room is enough, and a smaller work area is never overrun.
TEST(DoubleToText, StaysWithinItsBuffer) {
    constexpr double values[] = {-9.9996e-300, -1.7976931348623157e308, 9.5, -0.5, 99999.99, 4.9e-324};
    for (double value : values) {
        for (std::int16_t precision : {0, 1, 13, 40}) {
            for (std::int16_t style : {STYLE_E, STYLE_F, STYLE_G}) {
                std::size_t length = text_of(value, precision, style).size();
                // For STYLE_E the 8 covers the sign, leading digit, point, e, exponent sign and
                // three exponent digits. STYLE_G needs one less because its precision already
                // counts the leading digit. STYLE_F adds the sign and point here and its whole
                // digits below.
                std::size_t room = style == STYLE_E ? precision + 8u : style == STYLE_G ? precision + 7u : precision + 2u;
                // A double has at most 309 digits before the point, which leaves one to spare;
                // below 1 there is a single digit, so -0.5 at precision 40 fills its 43 characters
                // exactly.
                if (style == STYLE_F) room += value <= -1.0 || value >= 1.0 ? 310u : 1u;
                EXPECT_LE(length, room) << value << " " << precision << " " << style;

                char area[24];
                std::memset(area, '#', sizeof area);
                // The size of 20 includes the closing null, so at most 19 characters fit and the
                // byte at index 20 must keep its fill.
                double_to_text_within(value, area, 20, precision, style);
                EXPECT_EQ(area[20], '#');
                EXPECT_LE(std::strlen(area), 19u);
            }
        }
    }
}

TEST(DoubleToText, NegativePrecisionWritesNoDigits) {
    EXPECT_EQ(text_of(12.5, -3, STYLE_E), "e+01");
    // Precision 0 rounds the same value up to "1"; a negative one leaves the 0 and the point.
    EXPECT_EQ(text_of(0.5, -3, STYLE_F), "0.");
}

}  // namespace
