/*
 * Computes a CRC-32 one byte at a time from a 256-entry table built during compilation, so nothing
 * has to be set up before the first call.
 */
#include "machine/sim/sim_crc32.h"

#include <array>

namespace {

constexpr std::uint32_t REFLECTED_POLYNOMIAL = 0xEDB88320U;

constexpr std::array<std::uint32_t, 256> make_table() {
    std::array<std::uint32_t, 256> entries = {};
    for (std::uint32_t index = 0; index < 256; ++index) {
        std::uint32_t value = index;
        for (int bit = 0; bit < 8; ++bit) value = (value & 1U) != 0 ? (value >> 1) ^ REFLECTED_POLYNOMIAL : value >> 1;
        entries[index] = value;
    }
    return entries;
}

constexpr std::array<std::uint32_t, 256> table = make_table();

}  // namespace

std::uint32_t sim_crc32(std::uint32_t crc, const char* bytes, std::size_t size) {
    // Undoes the inversion made at the return, so the sum resumes where the last call left it; a
    // crc of 0 becomes all ones.
    std::uint32_t value = ~crc;
    for (std::size_t index = 0; index < size; ++index) {
        value = table[(value ^ static_cast<unsigned char>(bytes[index])) & 0xFFU] ^ (value >> 8);
    }
    return ~value;
}
