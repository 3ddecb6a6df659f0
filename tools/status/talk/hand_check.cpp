/*
 * Splits a check by size: half a second or more ends the run with the skewadj command to use
 * instead, less goes to record_check, whose exit code becomes the run's own on failure.
 */
#include "talk/hand_check.h"

#include <cmath>

#include "model/formatted.h"
#include "report/shell_word.h"
#include "run/end_run.h"
#include "run/exit_codes.h"
#include "runtime/stream.h"
#include "textio/format_output.h"
#include "talk/record_check.h"

std::string check_text(double correction) {
    // The correction is what the RTC lacks, so its error is the opposite: +0.30 reads as 0.30 s
    // slow.
    double off = -correction;
    const char* state = off > 0.0 ? "fast" : off < 0.0 ? "slow" : "right";
    return formatted("the RTC %.2f s %s, right to within half a second", std::fabs(off), state);
}

void record_hand_check(const char* inf_file, bool named, double correction) {
    if (!is_within_half_second(correction)) {
        std::string command = "skewadj";
        if (named) command += " -f " + shell_word(inf_file);
        /* rounded half away from zero, as skewadj rounds what it is given */
        long seconds = std::lround(correction);
        std::string told = formatted("A reading of %+.2f s is half a second or more: correct the clock with %s %ld\n",
                                     correction, command.c_str(), seconds);
        stream_print(std_err, "%s", told.c_str());
        end_run(EXIT_USAGE);
    }
    std::string why;
    int recorded = record_check(inf_file, correction, &why);
    if (recorded != EXIT_DONE) {
        stream_print(std_err, "%s", why.c_str());
        end_run(static_cast<std::int16_t>(recorded));
    }
    stream_print(std_out, "check recorded: %s, a reading for the fit\n", check_text(correction).c_str());
    end_run(EXIT_DONE);
}
