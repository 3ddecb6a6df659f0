#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "support/stepwise_text_to_double.h"
#include "textio/text_to_double.h"

namespace {

struct number_case {
    const char* text;
    double value;
};

constexpr number_case number_cases[] = {
    {"  -12.5", -12.5},
    {"12.00000", 12.0},
    {"1.5e-05", 15.0 / 10 / 10 / 10 / 10 / 10 / 10},
    {"2.5.1", 2.5},
    {"1e", 1.0},
    {".", 0.0},
    {"", 0.0},
    {"1.5E+2", 150.0},
    {"\t+7x", 7.0},
    {"-0.2500000000000", -0.25},
    {"12345.67800000", 12345.678},
    {"1e-5", 1.0 / 10 / 10 / 10 / 10 / 10},
    {"0.000000000000", 0.0},
    {"1e400", std::numeric_limits<double>::infinity()},
    {"1e-400", 0.0},
};

TEST(TextToDouble, ReadsDigitByDigit) {
    for (const number_case& row : number_cases) {
        EXPECT_EQ(text_to_double(row.text), row.value) << row.text;
    }
}

// The exponent is a 16-bit number: 65537 wraps to 1.
TEST(TextToDouble, ExponentWrapsAtSixteenBits) {
    EXPECT_EQ(text_to_double("2e65537"), 20.0);
}

// Every digit is used: a long run of zeros after the point still scales.
TEST(TextToDouble, UsesEveryDigit) {
    std::string text = "0.";
    for (int zeros = 0; zeros < 300; ++zeros) text += '0';
    text += "25";
    EXPECT_GT(text_to_double(text.c_str()), 0.0);
    EXPECT_LT(text_to_double(text.c_str()), 1e-300);
}

TEST(TextToDouble, SameBitsAsTheStepwiseRecipe) {
    std::mt19937 random(1993);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> length(0, 24);
    std::uniform_int_distribution<int> exponent(-340, 330);
    for (int round = 0; round < 50000; ++round) {
        std::string text = round % 5 == 0 ? "-" : "";
        int integer_digits = length(random);
        int fraction_digits = length(random);
        for (int index = 0; index < integer_digits; ++index) text += static_cast<char>('0' + digit(random));
        text += '.';
        for (int index = 0; index < fraction_digits; ++index) {
            /* runs of trailing zeros, as the information file's texts have */
            text += index > fraction_digits / 2 && round % 2 == 0 ? '0' : static_cast<char>('0' + digit(random));
        }
        if (round % 3 != 0) {
            text += 'e';
            text += std::to_string(exponent(random));
        }
        double expected = stepwise_text_to_double(text.c_str());
        double got = text_to_double(text.c_str());
        EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << text;
    }
}

// An exact whole's trailing zeros are taken away in integers, as many as
// there are powers of ten to take away and no more; the bits stay the
// recipe's on both sides of that count and of the whole's exact limit.
TEST(TextToDouble, TrailingZerosOfAnExactWhole) {
    constexpr const char* texts[] = {
        "1.00e-3",          "100e-1",
        "1000e-2",          "1200.000e-5",
        "0.000e-9",         "7000000000000000e-20",
        "9.10e+2",          "250000000e-1",
        "-0.2500000000000", "1.0000000000000000000",
        "900719925474099000.0e-3", "9007199254740990000e-2",
        "123456789012345678900000e-30",
    };
    for (const char* text : texts) {
        double expected = stepwise_text_to_double(text);
        double got = text_to_double(text);
        EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << text;
    }
}

}  // namespace
