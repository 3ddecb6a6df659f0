// The PC itself, under DOS: each request is the real software interrupt.
#include <cstddef>

#include "machine/machine_ops.h"

namespace {

// The caller's flags and segment registers are saved, then the block goes
// into the registers in the order that keeps it addressable: ES, AX, BX, CX
// and DX first, DS last, since the block is reached through DS. The carry is
// cleared, so that a service that leaves it alone reports no refusal. After
// the interrupt the flags and the DS it returned are kept on the stack, the
// program's DS comes back before anything is stored, and AX, BX, CX, DX, ES,
// the flags and the returned DS go into the block. Then every register and
// the caller's flags are as they were.
template <std::uint8_t INTERRUPT>
void raise_interrupt(register_block* block) {
    asm volatile(
        "pushfw\n\t"
        "pushw %%es\n\t"
        "pushw %%ds\n\t"
        "pushal\n\t"
        "movw %c[es](%%esi), %%es\n\t"
        "movw %c[ax](%%esi), %%ax\n\t"
        "movw %c[bx](%%esi), %%bx\n\t"
        "movw %c[cx](%%esi), %%cx\n\t"
        "movw %c[dx](%%esi), %%dx\n\t"
        "movw %c[ds](%%esi), %%ds\n\t"
        "clc\n\t"
        "int %[number]\n\t"
        "pushfw\n\t"
        "pushw %%ds\n\t"
        /* above the returned DS and flags: PUSHAL's frame, ESI 4 bytes into
           it, then the program's DS */
        "movw %%ss:36(%%esp), %%ds\n\t"
        "movl %%ss:8(%%esp), %%esi\n\t"
        "movw %%ax, %c[ax](%%esi)\n\t"
        "movw %%bx, %c[bx](%%esi)\n\t"
        "movw %%cx, %c[cx](%%esi)\n\t"
        "movw %%dx, %c[dx](%%esi)\n\t"
        "movw %%es, %c[es](%%esi)\n\t"
        "popw %%ax\n\t"
        "movw %%ax, %c[ds](%%esi)\n\t"
        "popw %%ax\n\t"
        "movw %%ax, %c[flags](%%esi)\n\t"
        "popal\n\t"
        "popw %%ds\n\t"
        "popw %%es\n\t"
        "popfw"
        :
        : "S"(block), [number] "i"(INTERRUPT), [ax] "i"(offsetof(register_block, ax)),
          [bx] "i"(offsetof(register_block, bx)), [cx] "i"(offsetof(register_block, cx)),
          [dx] "i"(offsetof(register_block, dx)), [flags] "i"(offsetof(register_block, flags)),
          [ds] "i"(offsetof(register_block, ds)), [es] "i"(offsetof(register_block, es))
        : "memory", "cc");
}

int dos_request(std::uint8_t interrupt_number, register_block* block) {
    if (interrupt_number == BIOS_TIME_INTERRUPT) {
        raise_interrupt<BIOS_TIME_INTERRUPT>(block);
    } else if (interrupt_number == DOS_INTERRUPT) {
        raise_interrupt<DOS_INTERRUPT>(block);
    } else {
        return MACHINE_FAILED;
    }
    return (block->flags & CARRY_FLAG) != 0 ? MACHINE_FAILED : MACHINE_OK;
}

/* BIOS data area: the timer's ticks since midnight at 0040:006C, counted
   18.2 times a second, 1800B0h of them in a day */
constexpr std::uint16_t BIOS_DATA_SEGMENT = 0x0040;
constexpr std::uint16_t TICK_COUNT_OFFSET = 0x006C;
constexpr std::uint32_t TICKS_PER_DAY = 0x1800B0;
/* 54.9 ms a tick, rounded up */
constexpr std::int64_t MS_PER_TICK = 55;

struct tick_readings {
    std::uint32_t first;
    std::uint32_t second;
};

// The tick count twice, one reading right after the other.
tick_readings read_ticks_twice() {
    tick_readings readings = {0, 0};
    asm volatile(
        "pushw %%es\n\t"
        "movw %[segment], %%es\n\t"
        "movl %%es:(%[offset]), %[first]\n\t"
        "movl %%es:(%[offset]), %[second]\n\t"
        "popw %%es"
        : [first] "=&r"(readings.first), [second] "=&r"(readings.second)
        : [segment] "r"(BIOS_DATA_SEGMENT), [offset] "r"(static_cast<std::uint32_t>(TICK_COUNT_OFFSET))
        : "memory");
    return readings;
}

std::uint32_t read_ticks() {
    // The timer interrupt may change the count between its two halves;
    // two equal readings in a row are whole.
    tick_readings readings = read_ticks_twice();
    while (readings.first != readings.second) readings = read_ticks_twice();
    return readings.first;
}

std::uint32_t last_ticks = 0;
std::int64_t days_passed = 0;

// Reading the ticks through interrupt 1Ah would take the midnight flag that
// DOS needs to turn its date, so the count is read where the BIOS keeps it.
std::int64_t dos_monotonic_ms() {
    std::uint32_t ticks = read_ticks();
    if (ticks < last_ticks) ++days_passed;
    last_ticks = ticks;
    return (days_passed * TICKS_PER_DAY + ticks) * MS_PER_TICK;
}

int dos_finish() { return MACHINE_OK; }

const char* dos_failure_text() { return "The BIOS or DOS refused a clock request.\n"; }

// DOS has no kernel that follows a time server, and its own clock is the one
// skewadj sets, so there is nothing to measure the RTC against.
int dos_clock_synchronised(bool* /*synchronised*/) { return MACHINE_UNAVAILABLE; }
int dos_rtc_offset(int /*precision*/, double* /*offset*/) { return MACHINE_UNAVAILABLE; }

/* a DOS PC's RTC keeps the local time that DOS shows */
int dos_rtc_keeps_local(bool* local) {
    *local = true;
    return MACHINE_OK;
}

/* nothing on DOS declares a timescale: the RTC keeps what the user set */
int dos_rtc_declared_utc(bool* /*utc*/) { return MACHINE_UNAVAILABLE; }

/* DOS steps its clock: nothing slews it */
int dos_slew_remaining(double* /*seconds*/) { return MACHINE_UNAVAILABLE; }

// A DOS PC keeps no id of its boot, so a run cut off there can never be
// placed in the same boot as the next.
int dos_boot_time(char* /*boot_id*/, int /*size*/, std::int64_t* /*since_boot_ms*/, std::int64_t* /*asleep_ms*/) {
    return MACHINE_UNAVAILABLE;
}
int dos_board_temperature(std::int16_t* /*tenths_c*/) { return MACHINE_UNAVAILABLE; }

constexpr machine_ops dos_ops = {dos_request,         dos_monotonic_ms,       dos_finish,
                                 dos_failure_text,    dos_clock_synchronised, dos_rtc_offset,
                                 dos_rtc_keeps_local, dos_rtc_declared_utc, dos_boot_time, dos_slew_remaining, nullptr, dos_board_temperature,
                                 nullptr, nullptr};

}  // namespace

const machine_ops* dos_machine() { return &dos_ops; }
