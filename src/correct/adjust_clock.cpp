// Placeholder until drift correction is built.
#include "correct/adjust_clock.h"

#include "cli/end_run.h"
#include "runtime/stream.h"
#include "textio/format_output.h"

void adjust_clock(const char*, std::int16_t) {
    stream_print(std_err, "Clock adjustment is not built yet.\n");
    end_run(1);
}
