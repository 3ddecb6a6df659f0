#include "cli/command_line.h"
#include "run/end_run.h"
#include "run/print_usage.h"
#include "runtime/stream.h"
#include "textio/compare_nocase.h"
#include "textio/format_output.h"

namespace {

[[noreturn]] void usage_error(const char* message, const char* argument) {
    stream_print(std_err, message, argument);
    print_usage();
    end_run(EXIT_USAGE);
}

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

constexpr std::int32_t MOST_BACK = -32768;
constexpr std::int32_t MOST_FORWARD = 32767;

// A correction is whole seconds with an optional sign and nothing after the
// digits, within a 16-bit step: a number of another form or size is a slip
// (5m, 1.5, 100000), and taking its leading digits or their wrap-around
// would move the clocks by what nobody asked.
bool read_correction(const char* text, std::int16_t* seconds) {
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    std::int32_t magnitude = 0;
    for (; is_digit(*text); ++text) {
        magnitude = magnitude * 10 + (*text - '0');
        if (magnitude > -MOST_BACK) return false;
    }
    if (*text != '\0') return false;
    std::int32_t value = negative ? -magnitude : magnitude;
    if (value > MOST_FORWARD) return false;
    *seconds = static_cast<std::int16_t>(value);
    return true;
}

}  // namespace

void parse_command_line(int argc, char** argv, std::int16_t* op_code, std::int16_t* manual_seconds,
                        const char** inf_file) {
    char** argument = argv + 1;
    int count = argc - 1;

    if (count > 0 && compare_nocase(argument[0], "-?") == 0) {
        print_usage();
        end_run(EXIT_USAGE);
    }
    *inf_file = DEFAULT_INF_FILE;
    if (count > 0 && compare_nocase(argument[0], "-f") == 0) {
        if (count != 2 && count != 3) usage_error("Improper number of arguments.\n", "");
        *inf_file = argument[1];
        argument += 2;
        count -= 2;
    }
    if (count > 1) usage_error("Improper number of arguments.\n", "");

    *op_code = OP_ADJUST;
    *manual_seconds = 0;
    // A vector without even the program's own entry holds no argument either.
    if (count <= 0) return;

    const char* text = argument[0];
    struct option_row {
        const char* option;
        std::int16_t op_code;
    };
    constexpr option_row options[] = {
        {"-h", OP_HOUR_BACK},
        {"+h", OP_HOUR_FORWARD},
        {"-i", OP_INSTALL},
        {"-r", OP_RESET},
    };
    for (const option_row& row : options) {
        if (compare_nocase(text, row.option) == 0) {
            *op_code = row.op_code;
            return;
        }
    }
    char test = text[0] == '-' || text[0] == '+' ? text[1] : text[0];
    if (!is_digit(test)) usage_error("Unrecognized option, '%s'\n", text);
    if (!read_correction(text, manual_seconds)) {
        usage_error("Improper correction, '%s': whole seconds from -32768 to 32767.\n", text);
    }
}
