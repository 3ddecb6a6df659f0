// Placeholder until install and reset are built.
#include "infofile/start_period.h"

#include "cli/end_run.h"
#include "runtime/stream.h"
#include "textio/format_output.h"

void install_inf_file(const char*) {
    stream_print(std_err, "Install is not built yet.\n");
    end_run(1);
}

void reset_inf_file(const char*) {
    stream_print(std_err, "Reset is not built yet.\n");
    end_run(1);
}
