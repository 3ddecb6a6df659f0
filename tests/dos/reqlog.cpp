// REQLOG FILE PROGRAM [ARGUMENTS]: runs PROGRAM with every clock request it
// makes of the BIOS (INT 1Ah 02h-05h) and DOS (INT 21h 2Bh, 2Dh) noted, then
// writes them to FILE in the simulated PC's log format, one line each:
// "1A 02 CX=1200 DX=0100", with " *N" for a request made N times in a row.
// Ends with PROGRAM's exit code.
#include "child_run.h"

using namespace child_run;

extern "C" {
void reqlog_hook_1a();
void reqlog_hook_21();
extern std::uint32_t reqlog_old_1a;
extern std::uint32_t reqlog_old_21;
extern std::uint8_t reqlog_table[];
extern std::uint16_t reqlog_used;
}

namespace {

constexpr int ENTRY_BYTES = 8;

std::uint32_t get_vector(std::uint8_t number) {
    std::uint16_t segment;
    std::uint16_t offset;
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %[segment]\n\tpopw %%es"
                 : [segment] "=r"(segment), "=b"(offset)
                 : "a"(static_cast<std::uint16_t>(0x3500 | number))
                 : "memory", "cc");
    return (static_cast<std::uint32_t>(segment) << 16) | offset;
}

// A vector to a routine of this program, or back to a far address.
void set_vector(std::uint8_t number, std::uint32_t far_address) {
    std::uint16_t segment = static_cast<std::uint16_t>(far_address >> 16);
    std::uint16_t offset = static_cast<std::uint16_t>(far_address);
    asm volatile("pushw %%ds\n\tmovw %[segment], %%ds\n\tint $0x21\n\tpopw %%ds"
                 :
                 : [segment] "r"(segment), "d"(offset), "a"(static_cast<std::uint16_t>(0x2500 | number))
                 : "memory", "cc");
}

std::uint32_t own_routine(void (*routine)()) {
    return (static_cast<std::uint32_t>(own_segment()) << 16) | offset_of(reinterpret_cast<const void*>(routine));
}

char line[40];
int line_used;

void put_char(char ch) { line[line_used++] = ch; }

void put_hex(unsigned value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) put_char("0123456789ABCDEF"[(value >> shift) & 0xF]);
}

void put_decimal(unsigned value) {
    char digits[6];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) put_char(digits[--count]);
}

void put_text(const char* text) {
    while (*text != '\0') put_char(*text++);
}

}  // namespace

extern "C" [[noreturn]] void dos_main() {
    char* program = nullptr;
    char* cursor = nullptr;
    char* file = take_file_and_program(&program, &cursor);
    if (file == nullptr) leave(255);

    reqlog_old_1a = get_vector(0x1A);
    reqlog_old_21 = get_vector(0x21);
    set_vector(0x1A, own_routine(reqlog_hook_1a));
    set_vector(0x21, own_routine(reqlog_hook_21));
    int code = run_child(program, cursor);
    set_vector(0x21, reqlog_old_21);
    set_vector(0x1A, reqlog_old_1a);

    dos_request create = {0x3C00, 0, 0, offset_of(file)};
    if (dos_call(&create)) leave(254);
    for (int at = 0; at < reqlog_used; at += ENTRY_BYTES) {
        const std::uint8_t* entry = reqlog_table + at;
        line_used = 0;
        put_hex(entry[0], 2);
        put_char(' ');
        put_hex(entry[1], 2);
        put_text(" CX=");
        put_hex(entry[2] | (entry[3] << 8), 4);
        put_text(" DX=");
        put_hex(entry[4] | (entry[5] << 8), 4);
        unsigned count = entry[6] | (entry[7] << 8);
        if (count > 1) {
            put_text(" *");
            put_decimal(count);
        }
        put_text("\r\n");
        dos_request write = {0x4000, create.ax, static_cast<std::uint16_t>(line_used), offset_of(line)};
        dos_call(&write);
    }
    dos_request close_file = {0x3E00, create.ax, 0, 0};
    dos_call(&close_file);
    leave(code < 0 ? 252 : static_cast<std::uint8_t>(code));
}
