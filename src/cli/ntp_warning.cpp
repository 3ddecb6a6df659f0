/*
 * Prints one line only when the clock query succeeds and reports synchronisation; a failed query
 * stays silent.
 */
#include "cli/ntp_warning.h"

#include "machine/machine_ops.h"
#include "runtime/stream.h"
#include "textio/format_output.h"

void warn_if_synchronised() {
    bool synchronised = false;
    if (machine_clock_synchronised(&synchronised) == MACHINE_OK && synchronised) {
        stream_print(std_err, "%s\n", NTP_WARNING);
    }
}
