#include "cli/command_line.h"
#include "machine/machine_ops.h"
#include "machine/regs.h"
#include "run/end_run.h"
#include "runtime/stream.h"
#include "textio/format_output.h"

int main(int argc, char** argv) {
    runtime_start();
    // The machine is chosen before the command line is read, so every
    // argument error comes out the same whatever the machine.
    if (regs_init() != 0) {
        stream_print(std_err, "Unknown machine '%s'.\n", machine_setting());
        end_run(EXIT_MACHINE);
    }
    std::int16_t op_code = OP_ADJUST;
    std::int16_t manual_seconds = 0;
    const char* inf_file = DEFAULT_INF_FILE;
    parse_command_line(argc, argv, &op_code, &manual_seconds, &inf_file);
    run_operation(op_code, manual_seconds, inf_file);
}
