// Packed BCD and the byte halves of a register word.
#include <gtest/gtest.h>

#include "machine/bcd.h"
#include "machine/regs.h"

namespace {

struct bcd_row {
    int byte;
    int value;
};

TEST(Bcd, FromBcdReadsBothDigits) {
    // Digits above 9 are carried, not rejected: 3Fh gives 45, 0Ah gives 10.
    constexpr bcd_row rows[] = {{0x59, 59}, {0x23, 23}, {0x00, 0}, {0x99, 99}, {0x07, 7}, {0x3F, 45}, {0x0A, 10}, {0xFF, 165}};
    for (const bcd_row& row : rows) EXPECT_EQ(from_bcd(row.byte), row.value) << std::hex << row.byte;
}

TEST(Bcd, ToBcdRoundTripsEveryTwoDigitValue) {
    for (int value = 0; value <= 99; ++value) {
        EXPECT_EQ(to_bcd(value), (value / 10) * 16 + value % 10);
        EXPECT_EQ(from_bcd(to_bcd(value)), value);
    }
}

TEST(Regs, WordHalvesAreUnsignedBytes) {
    // A time answer CX = 2359h, DX = 5900h is 23:59:59.
    std::int16_t cx = make_word(0x23, 0x59);
    std::int16_t dx = make_word(0x59, 0x00);
    EXPECT_EQ(from_bcd(high_byte(cx)), 23);
    EXPECT_EQ(from_bcd(low_byte(cx)), 59);
    EXPECT_EQ(from_bcd(high_byte(dx)), 59);
    EXPECT_EQ(low_byte(dx), 0);
    // A high byte of 80h or more makes the word negative; the halves stay 0-255.
    std::int16_t negative = make_word(0xFA, 0x81);
    EXPECT_LT(negative, 0);
    EXPECT_EQ(high_byte(negative), 0xFA);
    EXPECT_EQ(low_byte(negative), 0x81);
    EXPECT_EQ(make_word(0x07, 0xEA), 2026);
}

}  // namespace
