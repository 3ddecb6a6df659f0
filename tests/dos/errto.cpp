// ERRTO FILE PROGRAM [ARGUMENTS]: runs PROGRAM with its standard error stream
// written to FILE, and ends with PROGRAM's exit code. COMMAND.COM can
// redirect only the standard output; the DOSBox test reads the error text
// through this.
#include <cstdint>

/* the program segment prefix, placed by the link script */
extern "C" unsigned char dos_psp[];

namespace {

constexpr int TAIL_LENGTH = 0x80;
constexpr int TAIL_TEXT = 0x81;
constexpr int TAIL_MAX = 127;
constexpr std::uint16_t STDERR = 2;
/* paragraphs kept: the whole 64 KB segment, with the stack at its top */
constexpr std::uint16_t KEPT_PARAGRAPHS = 0x1000;

struct dos_request {
    std::uint16_t ax;
    std::uint16_t bx;
    std::uint16_t cx;
    std::uint16_t dx;
};

bool dos_call(dos_request* request) {
    bool refused;
    asm volatile("int $0x21\n\tsetc %[refused]"
                 : "+a"(request->ax), "+b"(request->bx), "+c"(request->cx), "+d"(request->dx),
                   [refused] "=qm"(refused)
                 :
                 : "memory", "cc");
    return refused;
}

std::uint16_t offset_of(const void* pointer) {
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

std::uint16_t own_segment() {
    std::uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    return segment;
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

char words[TAIL_MAX + 1];
char child_tail[TAIL_MAX + 2];
exec_block block;

// DOS before 4.0 may return from EXEC with every register lost, SS:SP too;
// the program's segment is still CS, and the stack pointer is kept there.
bool exec(const char* program) {
    std::uint16_t segment = own_segment();
    block = {0, offset_of(child_tail), segment, 0x5C, segment, 0x6C, segment};
    std::uint16_t ax = 0x4B00;
    bool refused;
    asm volatile(
        "pushal\n\t"
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "movw %%sp, %%cs:saved_stack_slot\n\t"
        "int $0x21\n\t"
        "movw %%cs, %%bx\n\t"
        "movw %%bx, %%ss\n\t"
        "movw %%cs:saved_stack_slot, %%sp\n\t"
        "popw %%es\n\t"
        "popw %%ds\n\t"
        "setc %%bl\n\t"
        "movb %%bl, %%cs:refused_slot\n\t"
        "popal\n\t"
        "movb %%cs:refused_slot, %[refused]\n\t"
        "jmp 1f\n"
        "saved_stack_slot: .word 0\n"
        "refused_slot: .byte 0\n"
        "1:"
        : [refused] "=q"(refused), "+a"(ax)
        : "d"(offset_of(program)), "b"(offset_of(&block))
        : "memory", "cc");
    return refused;
}

[[noreturn]] void leave(std::uint8_t code) {
    dos_request request = {static_cast<std::uint16_t>(0x4C00 | code), 0, 0, 0};
    dos_call(&request);
    __builtin_unreachable();
}

}  // namespace

extern "C" [[noreturn]] void dos_main() {
    int length = dos_psp[TAIL_LENGTH];
    if (length > TAIL_MAX) length = TAIL_MAX;
    int used = 0;
    for (; used < length && dos_psp[TAIL_TEXT + used] != '\r'; ++used) {
        words[used] = static_cast<char>(dos_psp[TAIL_TEXT + used]);
    }
    words[used] = '\0';

    // The first word names the file, the second the program; the rest,
    // from the blank before it, is the program's own tail.
    char* cursor = words;
    while (*cursor == ' ') ++cursor;
    char* file = cursor;
    while (*cursor != ' ' && *cursor != '\0') ++cursor;
    if (*cursor != '\0') *cursor++ = '\0';
    while (*cursor == ' ') ++cursor;
    char* program = cursor;
    while (*cursor != ' ' && *cursor != '\0') ++cursor;
    char* rest = cursor;
    int rest_length = 0;
    while (rest[rest_length] != '\0') {
        child_tail[1 + rest_length] = rest[rest_length];
        ++rest_length;
    }
    child_tail[0] = static_cast<char>(rest_length);
    child_tail[1 + rest_length] = '\r';
    if (*cursor != '\0') *cursor = '\0';
    if (*file == '\0' || *program == '\0') leave(255);

    dos_request resize = {0x4A00, KEPT_PARAGRAPHS, 0, 0};
    asm volatile("pushw %%es\n\tpushw %%ds\n\tpopw %%es\n\tint $0x21\n\tpopw %%es"
                 : "+a"(resize.ax), "+b"(resize.bx)
                 :
                 : "memory", "cc");

    dos_request create = {0x3C00, 0, 0, offset_of(file)};
    if (dos_call(&create)) leave(254);
    dos_request redirect = {0x4600, create.ax, STDERR, 0};
    if (dos_call(&redirect)) leave(253);
    dos_request close_file = {0x3E00, create.ax, 0, 0};
    dos_call(&close_file);

    if (exec(program)) leave(252);
    dos_request result = {0x4D00, 0, 0, 0};
    dos_call(&result);
    dos_request close_error = {0x3E00, STDERR, 0, 0};
    dos_call(&close_error);
    leave(static_cast<std::uint8_t>(result.ax & 0xFF));
}
