// The register block through which every BIOS and DOS request passes, and the
// gateways for interrupts 1Ah (BIOS time services) and 21h (DOS).
#pragma once

#include <cstdint>

struct register_block {
    std::int16_t ax;
    std::int16_t bx;
    std::int16_t cx;
    std::int16_t dx;
    std::int16_t flags;
    std::int16_t ds;
    std::int16_t es;
};

extern register_block regs;

/* The carry flag: set in regs.flags when the machine refused a request. */
constexpr std::int16_t CARRY_FLAG = 0x0001;

constexpr std::uint8_t BIOS_TIME_INTERRUPT = 0x1A;
constexpr std::uint8_t DOS_INTERRUPT = 0x21;

// Prepares the register block and chooses the machine that will answer the
// requests. Returns 0, or -1 when the chosen machine is unknown.
int regs_init();

void int1a_call();
void int21_call();

// The high and low byte of a register word, each 0 to 255.
constexpr int high_byte(std::int16_t word) { return (static_cast<std::uint16_t>(word) >> 8) & 0xFF; }
constexpr int low_byte(std::int16_t word) { return static_cast<std::uint16_t>(word) & 0xFF; }
constexpr std::int16_t make_word(int high, int low) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(((high & 0xFF) << 8) | (low & 0xFF)));
}
