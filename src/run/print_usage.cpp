/*
 * Prints a fixed table of usage lines to the error stream, in order, and leaves ending the run to
 * the caller.
 */
#include "run/print_usage.h"

#include "runtime/stream.h"
#include "textio/format_output.h"

namespace {

// Closed by an empty line that is not printed.
constexpr const char* usage_lines[] = {
    "USAGE: Auto adjustment:                        skewadj [ -f inf_file ]",
    "       Adjust clock forward seconds:           skewadj [ -f inf_file ] seconds",
    "       Adjust clock backwards seconds:         skewadj [ -f inf_file ] -seconds",
    "       Install the information file:           skewadj [ -f inf_file ] -i",
    "       Reset the all except adjustment factor: skewadj [ -f inf_file ] -r",
    "       Move clock forward one hour:            skewadj [ -f inf_file ] +h",
    "       Move clock backwards one hour:          skewadj [ -f inf_file ] -h",
    "   Examples:",
    "                skewadj",
    "                skewadj -f c:\\misc\\skewadj.inf 12",
    "                skewadj -25",
    "                skewadj -i",
    "",
};

}  // namespace

void print_usage() {
    for (const char* line : usage_lines) {
        // The first line starting with a NUL ends the output, so a blank line inside the text
        // needs at least a space.
        if (line[0] == '\0') break;
        // Passed as an argument, not as the format, so a percent sign in a line needs no escaping.
        stream_print(std_err, "%s\n", line);
    }
}
