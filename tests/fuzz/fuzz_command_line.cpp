// Any argument vector for skewadj, split from the input at NUL bytes. The
// parser either ends the run with the usage exit code, or names an operation
// it knows, seconds only for a correction, and the file -f gave (the very
// argument) or the default. A correction taken is the argument's whole text,
// read as the C library reads a decimal number.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "run/exit_codes.h"
#include "runtime/stream.h"
#include "textio/compare_nocase.h"

#include "support/run_to_exit.h"
#include "support/argument_vector.h"
#include "support/work_files.h"

namespace {

struct parse_call {
    int argc;
    char** argv;
    std::int16_t op_code;
    std::int16_t manual_seconds;
    const char* inf_file;
};

void parse(void* context) {
    parse_call* call = static_cast<parse_call*>(context);
    parse_command_line(call->argc, call->argv, &call->op_code, &call->manual_seconds, &call->inf_file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    runtime_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    argument_vector arguments("skewadj", data, size);

    parse_call call = {arguments.argc(), arguments.argv.data(), -1, -1, nullptr};
    int code = run_to_exit(parse, &call);
    if (code != -1) {
        fuzz_check(code == EXIT_USAGE, "an argument error ended with another exit code than usage");
        return 0;
    }
    constexpr std::int16_t known[] = {OP_INSTALL, OP_ADJUST, OP_RESET, OP_HOUR_FORWARD, OP_HOUR_BACK};
    bool known_op = false;
    for (std::int16_t op_code : known) known_op = known_op || call.op_code == op_code;
    fuzz_check(known_op, "an unknown operation");
    fuzz_check(call.manual_seconds == 0 || call.op_code == OP_ADJUST, "seconds for an operation that takes none");
    bool file_given = call.argc > 2 && compare_nocase(call.argv[1], "-f") == 0;
    fuzz_check(file_given ? call.inf_file == call.argv[2] : std::strcmp(call.inf_file, DEFAULT_INF_FILE) == 0,
               "the information file is not the one -f named");
    int operation_at = file_given ? 3 : 1;
    if (call.op_code == OP_ADJUST && call.argc > operation_at) {
        const char* text = call.argv[operation_at];
        char* end = nullptr;
        errno = 0;
        long value = std::strtol(text, &end, 10);
        bool whole = end != text && *end == '\0' && errno == 0;
        fuzz_check(whole && value == call.manual_seconds, "a correction taken that is not its argument's whole value");
    }
    return 0;
}
