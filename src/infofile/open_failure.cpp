/*
 * Reports a failed open, then ends the run.
 */
#include "infofile/open_failure.h"

#include "run/end_run.h"
#include "run/print_usage.h"
#include "runtime/stream.h"
#include "textio/format_output.h"

void end_run_unopened(const char* message, const char* inf_file, std::int16_t code) {
    // message is itself the format: its one %s takes inf_file.
    stream_print(std_err, message, inf_file);
    explain_open_failure(inf_file);
    print_usage();
    end_run(code);
}
