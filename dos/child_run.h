// What the DOS helper programs share (ERRTO, shipped, and the test's REQLOG):
// DOS requests, the words of their own command tail, and running a child
// program with EXEC. Each helper is a program of its own, linked with the DOS
// start-up only.
#pragma once

#include <cstdint>

#include "runtime/dos_call.h"

/* the program segment prefix, placed by the link script */
extern "C" unsigned char dos_psp[];

namespace child_run {

constexpr int TAIL_LENGTH = 0x80;
constexpr int TAIL_TEXT = 0x81;
constexpr int TAIL_MAX = 127;
/* paragraphs kept: the whole 64 KB segment, with the stack at its top */
constexpr std::uint16_t KEPT_PARAGRAPHS = 0x1000;

inline std::uint16_t own_segment() {
    std::uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    return segment;
}

[[noreturn]] inline void leave(std::uint8_t code) {
    dos_request request = {static_cast<std::uint16_t>(0x4C00 | code), 0, 0, 0};
    dos_call(&request);
    __builtin_unreachable();
}

// The EXEC parameter block: the environment (0: a copy of this one), the
// command tail and the two FCBs, each a far pointer.
struct exec_block {
    std::uint16_t environment;
    std::uint16_t tail_offset;
    std::uint16_t tail_segment;
    std::uint16_t fcb1_offset;
    std::uint16_t fcb1_segment;
    std::uint16_t fcb2_offset;
    std::uint16_t fcb2_segment;
} __attribute__((packed));

inline char words[TAIL_MAX + 1];
inline char child_tail[TAIL_MAX + 2];
inline exec_block block;

// Copies the command tail into words. Returns its start.
inline char* read_tail() {
    int length = dos_psp[TAIL_LENGTH];
    if (length > TAIL_MAX) length = TAIL_MAX;
    int used = 0;
    for (; used < length && dos_psp[TAIL_TEXT + used] != '\r'; ++used) {
        words[used] = static_cast<char>(dos_psp[TAIL_TEXT + used]);
    }
    words[used] = '\0';
    return words;
}

// Ends the word at *cursor and moves past it and the blanks after it.
// Returns the word.
inline char* take_word(char** cursor) {
    char* word = *cursor;
    while (**cursor != ' ' && **cursor != '\0') ++*cursor;
    if (**cursor != '\0') *(*cursor)++ = '\0';
    while (**cursor == ' ') ++*cursor;
    return word;
}

// Runs program with the rest of the words as its tail, from the blank before
// them. Returns its exit code, or -1 when DOS could not run it.
//
// DOS before 4.0 may return from EXEC with every register lost, SS:SP too;
// the program's segment is still CS, and the stack pointer is kept there.
inline int run_child(const char* program, const char* rest) {
    static bool resized = false;
    if (!resized) {
        resized = true;
        dos_request resize = {0x4A00, KEPT_PARAGRAPHS, 0, 0};
        asm volatile("pushw %%es\n\tpushw %%ds\n\tpopw %%es\n\tint $0x21\n\tpopw %%es"
                     : "+a"(resize.ax), "+b"(resize.bx)
                     :
                     : "memory", "cc");
    }
    int length = 0;
    if (*rest != '\0') child_tail[1 + length++] = ' ';
    for (; *rest != '\0' && length < TAIL_MAX; ++length) child_tail[1 + length] = *rest++;
    child_tail[0] = static_cast<char>(length);
    child_tail[1 + length] = '\r';

    std::uint16_t segment = own_segment();
    block = {0, offset_of(child_tail), segment, 0x5C, segment, 0x6C, segment};
    std::uint16_t ax = 0x4B00;
    bool refused;
    asm volatile(
        "pushal\n\t"
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "movw %%sp, %%cs:child_run_stack\n\t"
        "int $0x21\n\t"
        "movw %%cs, %%bx\n\t"
        "movw %%bx, %%ss\n\t"
        "movw %%cs:child_run_stack, %%sp\n\t"
        "popw %%es\n\t"
        "popw %%ds\n\t"
        "setc %%bl\n\t"
        "movb %%bl, %%cs:child_run_refused\n\t"
        "popal\n\t"
        "movb %%cs:child_run_refused, %[refused]\n\t"
        "jmp 1f\n"
        "child_run_stack: .word 0\n"
        "child_run_refused: .byte 0\n"
        "1:"
        : [refused] "=q"(refused), "+a"(ax)
        : "d"(offset_of(program)), "b"(offset_of(&block))
        : "memory", "cc");
    if (refused) return -1;
    dos_request result = {0x4D00, 0, 0, 0};
    dos_call(&result);
    return result.ax & 0xFF;
}

// The tail's first two words, the file a helper writes and the program it
// runs, and in *rest the program's own arguments. Returns nullptr when the
// tail is short of either.
inline char* take_file_and_program(char** program, char** rest) {
    char* cursor = read_tail();
    while (*cursor == ' ') ++cursor;
    char* file = take_word(&cursor);
    *program = take_word(&cursor);
    if (*file == '\0' || **program == '\0') return nullptr;
    *rest = cursor;
    return file;
}

}  // namespace child_run
