// Packed BCD, as the real-time clock carries every two-digit value: the tens
// digit in the high four bits, the units digit in the low four.
#pragma once

#include <cstdint>

// Digits above 9 are not rejected: 3Fh gives 45.
constexpr std::int16_t from_bcd(int byte) {
    return static_cast<std::int16_t>((byte / 16) * 10 + byte % 16);
}

// A value from 0 to 99.
constexpr std::int16_t to_bcd(int value) {
    return static_cast<std::int16_t>((value / 10) * 16 + value % 10);
}
