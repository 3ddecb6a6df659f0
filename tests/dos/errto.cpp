// ERRTO FILE PROGRAM [ARGUMENTS]: runs PROGRAM with its standard error stream
// written to FILE, and ends with PROGRAM's exit code. COMMAND.COM can
// redirect only the standard output; the DOSBox test reads the error text
// through this.
#include "child_run.h"

using namespace child_run;

namespace {

constexpr std::uint16_t STDERR = 2;

}  // namespace

extern "C" [[noreturn]] void dos_main() {
    char* program = nullptr;
    char* cursor = nullptr;
    char* file = take_file_and_program(&program, &cursor);

    dos_request create = {0x3C00, 0, 0, offset_of(file)};
    if (dos_call(&create)) leave(254);
    dos_request redirect = {0x4600, create.ax, STDERR, 0};
    if (dos_call(&redirect)) leave(253);
    dos_request close_file = {0x3E00, create.ax, 0, 0};
    dos_call(&close_file);

    int code = run_child(program, cursor);
    dos_request close_error = {0x3E00, STDERR, 0, 0};
    dos_call(&close_error);
    leave(code < 0 ? 252 : static_cast<std::uint8_t>(code));
}
