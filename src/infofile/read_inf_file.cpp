#include "infofile/read_inf_file.h"

#include "infofile/open_failure.h"
#include "infofile/read_inf_record.h"
#include "run/end_run.h"
#include "runtime/stream.h"
#include "textio/format_output.h"

void read_inf_file(const char* inf_file, stream** file, inf_record* record) {
    stream* opened = stream_open(inf_file, "r+");
    // The lock is held until the run ends, so that runs at the same time take
    // turns and never apply one correction twice.
    if (opened == nullptr || stream_lock(opened) != 0) {
        end_run_unopened("Unable to open file '%s' for reading.\n", inf_file, EXIT_NO_FILE);
    }
    if (!read_inf_record(opened, record)) {
        // A read that fails is no judgement on the record the file holds.
        if (stream_read_failed(opened) != 0) {
            stream_print(std_err, "Unable to read file '%s'.\n", inf_file);
            end_run(EXIT_NO_FILE);
        }
        end_run_invalid_file(inf_file);
    }
    *file = opened;
}

void end_run_invalid_file(const char* inf_file) {
    stream_print(std_err, "Information file, %s, is not valid.\n", inf_file);
    end_run(EXIT_INVALID_FILE);
}
