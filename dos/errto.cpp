// ERRTO FILE PROGRAM [ARGUMENTS]: runs PROGRAM with its standard error stream
// written to FILE, and ends with PROGRAM's exit code. COMMAND.COM can
// redirect only the standard output, and skewadj writes every message to the
// standard error. Shipped with SKEWADJ.COM; the DOSBox tests read the error
// text through it too.
//
// ERRTO's own words go to the standard output, the error stream being the
// file once PROGRAM runs: its usage (exit code 255), a FILE it cannot create
// (254), an error stream it cannot redirect (253), a PROGRAM DOS cannot run
// (252).
#include "child_run.h"

using namespace child_run;

namespace {

constexpr std::uint16_t STDOUT = 1;
constexpr std::uint16_t STDERR = 2;

constexpr const char* USAGE =
    "ERRTO FILE PROGRAM [ARGUMENTS]\r\n"
    "Runs PROGRAM with its error messages written to FILE, and ends with\r\n"
    "PROGRAM's exit code. Name PROGRAM in full, with its .COM or .EXE.\r\n";

void say(const char* text) {
    std::uint16_t length = 0;
    while (text[length] != '\0') ++length;
    dos_request write = {0x4000, STDOUT, length, offset_of(text)};
    dos_call(&write);
}

[[noreturn]] void refuse(const char* before, const char* name, const char* after, std::uint8_t code) {
    say(before);
    say(name);
    say(after);
    leave(code);
}

}  // namespace

extern "C" [[noreturn]] void dos_main() {
    char* program = nullptr;
    char* cursor = nullptr;
    char* file = take_file_and_program(&program, &cursor);
    if (file == nullptr) refuse(USAGE, "", "", 255);

    dos_request create = {0x3C00, 0, 0, offset_of(file)};
    if (dos_call(&create)) refuse("ERRTO: cannot create ", file, ".\r\n", 254);
    dos_request redirect = {0x4600, create.ax, STDERR, 0};
    if (dos_call(&redirect)) refuse("ERRTO: cannot redirect the error messages to ", file, ".\r\n", 253);
    dos_request close_file = {0x3E00, create.ax, 0, 0};
    dos_call(&close_file);

    int code = run_child(program, cursor);
    dos_request close_error = {0x3E00, STDERR, 0, 0};
    dos_call(&close_error);
    if (code < 0) refuse("ERRTO: cannot run ", program, "; name it in full, with its .COM or .EXE.\r\n", 252);
    leave(static_cast<std::uint8_t>(code));
}
