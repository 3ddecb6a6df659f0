/*
 * Turns the command line into a status_options in one pass from left to right, then checks which
 * options may stand together. Switches are looked up in a small table and report forms in the
 * table of report_forms, so a form added there is recognized here without a change to the loop. A
 * refusal leaves its text in one shared buffer and returns OPTIONS_WRONG; a request for help ends
 * the pass at once.
 */
#include "status_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "infofile/default_inf_file.h"
#include "report_forms.h"

namespace {

constexpr const char* USAGE =
    "Usage: skewadj-status [-f inf_file] [-n] [--json | --prometheus] [--output FILE]\n"
    "       skewadj-status [-f inf_file] [-n] --history | --svg [--output FILE]\n"
    "       skewadj-status [-f inf_file] --compare\n"
    "       skewadj-status [-f inf_file] --last-run\n"
    "       skewadj-status [-f inf_file] --apply-rate\n"
    "       skewadj-status [-f inf_file] --reading SECONDS\n"
    "       skewadj-status [-f inf_file] --shutdown\n"
    "Reports what skewadj has learned about the real-time clock, from its information\n"
    "file, and the correction an automatic run would make now. It sets no clock.\n"
    "\n"
    "  -f inf_file    the information file (default: skewadj.inf)\n"
    "  -n             read no clock: report the file alone\n"
    "  --json         a JSON object, for scripts\n"
    "  --prometheus   metrics for the node exporter's textfile collector\n"
    "  --history      the corrections of the journal beside the file, each with its\n"
    "                 residual against the drift fitted over them\n"
    "  --svg          the same history as an SVG picture\n"
    "  --output FILE  write the report to FILE, replacing it at once, instead of\n"
    "                 to the standard output\n"
    "  --compare      compare the RTC with a reference clock you watch, and print\n"
    "                 the correction by hand to make, as a skewadj command\n"
    "  --last-run     one line saying what the last run did, reading no clock: for\n"
    "                 the service to leave in the system's journal\n"
    "  --apply-rate   once a change of the clock's rate is confirmed, write the\n"
    "                 rate fitted since it as the file's factor and begin a new\n"
    "                 calibration period, as skewadj -r does; the only change\n"
    "                 this program makes to the file\n"
    "  --reading SECONDS\n"
    "                 record a check by hand that found the clock right: SECONDS,\n"
    "                 under half a second, is the correction read, as skewadj\n"
    "                 would be given it (-0.3: the RTC is 0.3 s fast)\n"
    "  --one-rate     fit the drift, and offer it, as one rate, the time off the\n"
    "                 journal tells left aside: the fit before it knew two rates\n"
    "  --shutdown     record in the journal that the machine is shutting down, so\n"
    "                 that the time it is off is known: for the shipped unit\n"
    "  -?, --help     print this text\n"
    "\n"
    "Exit codes: 0 done, 1 usage error or the new rate refused, 2 invalid file,\n"
    "3 file cannot be opened, 4 machine failure, 5 output cannot be written,\n"
    "6 a run cut off whose step cannot be told (--apply-rate).\n";

// Static because *message still points here after parse_status_options has returned. There is one
// buffer, so a later refusal overwrites the text of an earlier one.
char message_text[512];

// The format must hold exactly one %s, for the argument. The return value is always OPTIONS_WRONG,
// so a caller can refuse and return in one statement.
int wrong(const char* format, const char* argument, const char** message) {
    /* a message longer than the work area is cut, never overrun */
    static_cast<void>(std::snprintf(message_text, sizeof message_text, format, argument));
    *message = message_text;
    return OPTIONS_WRONG;
}

// The guided comparison reads the clock and answers on the standard output;
// so does the new rate, which writes the file instead of a report.
bool alone_with_others(bool alone, const status_options* options, bool format_chosen) {
    // read_clock is true unless -n was given, so its being false stands for that option. The other
    // switches are not looked at here; exclusion tests those itself.
    return alone && (format_chosen || options->output_file != nullptr || !options->read_clock);
}

// Seconds as a person writes them: a sign, digits, a point and digits, no
// exponent.
bool read_seconds(const char* text, double* seconds) {
    // The text is checked by hand before strtod sees it, because strtod would also take leading
    // spaces, "1e3", "inf" or hexadecimal, and would stop quietly at trailing letters.
    const char* at = text;
    if (*at == '+' || *at == '-') ++at;
    int digits = 0;
    bool point = false;
    for (; *at != '\0'; ++at) {
        if (*at >= '0' && *at <= '9') {
            ++digits;
        } else if (*at == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // A sign or a point alone has no digits and is refused, as is an empty argument. Digits on
    // both sides of the point count together: "-0.3" has two, and ".5" passes with one. On refusal
    // *seconds is left as it was.
    if (digits == 0 || digits > 12) return false;
    *seconds = std::strtod(text, nullptr);
    return true;
}

// The line saying which options the ones given exclude, or null.
const char* exclusion(const status_options* options, bool format_chosen) {
    // The tests run in order and the first that fits gives the message. Each later one names the
    // switches before it, since alone_with_others does not see them: --compare with --apply-rate
    // passes this test and is caught by the next.
    if (alone_with_others(options->compare, options, format_chosen)) {
        return "Option --compare excludes -n, --json, --prometheus and --output.\n";
    }
    if (options->apply_rate && (options->compare || alone_with_others(true, options, format_chosen))) {
        return "Option --apply-rate excludes every other option but -f.\n";
    }
    if (options->has_reading &&
        (options->compare || options->apply_rate || alone_with_others(true, options, format_chosen))) {
        return "Option --reading excludes every other option but -f.\n";
    }
    if (options->shutdown && (options->compare || options->apply_rate || options->has_reading || options->one_rate ||
                              alone_with_others(true, options, format_chosen))) {
        return "Option --shutdown excludes every other option but -f.\n";
    }
    return nullptr;
}

// The options that take no value and choose no report form: sets the one
// named, if it is one. Returns whether it was.
bool set_switch(const char* argument, status_options* options) {
    struct named_switch {
        const char* option;
        bool* value;
        bool set_to;
    };
    // Built anew on each call because the rows hold addresses inside the caller's options. The
    // set_to column is there for -n, which clears its field where the others set theirs.
    const named_switch switches[] = {
        {"--compare", &options->compare, true},
        {"--apply-rate", &options->apply_rate, true},
        {"--one-rate", &options->one_rate, true},
        {"--shutdown", &options->shutdown, true},
        {"-n", &options->read_clock, false},
    };
    for (const named_switch& each : switches) {
        if (std::strcmp(argument, each.option) != 0) continue;
        *each.value = each.set_to;
        return true;
    }
    return false;
}

}  // namespace

const char* status_usage() { return USAGE; }

// The initial values are given by position, so they must keep the order of the fields in
// status_options. File names are kept as pointers into argv, which must outlive the options.
// *message is set only when OPTIONS_WRONG is returned.
int parse_status_options(int argc, char** argv, status_options* options, const char** message) {
    *options = {DEFAULT_INF_FILE, true, FORMAT_TEXT, nullptr, false, false, false, 0.0, false, false};
    bool format_chosen = false;
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        // Checked before any branch steps to the next argument, so argv[++index] below never goes
        // past the last one. The value is taken whatever it looks like: "-f --json" names a file
        // called --json.
        bool takes_value = std::strcmp(argument, "-f") == 0 || std::strcmp(argument, "--output") == 0 ||
                           std::strcmp(argument, "--reading") == 0;
        if (takes_value && index + 1 >= argc) return wrong("Option '%s' needs a value.\n", argument, message);
        // Arguments after this one are not read and the exclusions are not checked, so "--json
        // --compare --help" still gives the help; a mistake before it is reported first.
        if (std::strcmp(argument, "-?") == 0 || std::strcmp(argument, "--help") == 0) {
            return OPTIONS_HELP;
        }
        if (std::strcmp(argument, "-f") == 0) {
            options->inf_file = argv[++index];
        } else if (std::strcmp(argument, "--output") == 0) {
            options->output_file = argv[++index];
        } else if (set_switch(argument, options)) {
            continue;
        } else if (std::strcmp(argument, "--reading") == 0) {
            if (!read_seconds(argv[++index], &options->reading)) {
                // The index has already moved on, so argv[index] is the refused value and not the
                // option.
                return wrong("Option --reading needs seconds, such as -0.3, not '%s'.\n", argv[index], message);
            }
            options->has_reading = true;
        } else if (report_form_of(argument) != FORMAT_TEXT) {
            // report_form_of answers REPORT_FOR_PEOPLE for a name it does not know, so the test
            // above relies on FORMAT_TEXT being that same place.
            int format = report_form_of(argument);
            // Repeating a form is harmless: "--json --json" passes, while "--json --svg" is
            // refused with both named, the earlier one through its row in the table.
            if (format_chosen && options->format != format) {
                // Formatted here because wrong takes a single argument and this message needs two.
                static_cast<void>(std::snprintf(message_text, sizeof message_text, "Options %s and %s exclude each other.\n",
                                                report_form_at(options->format)->option, argument));
                *message = message_text;
                return OPTIONS_WRONG;
            }
            options->format = format;
            format_chosen = true;
        } else {
            return wrong("Unrecognized option, '%s'\n", argument, message);
        }
    }
    // Done after the loop, when all options are known, so "--json --compare" and "--compare
    // --json" are refused alike.
    const char* excluded = exclusion(options, format_chosen);
    if (excluded != nullptr) return wrong("%s", excluded, message);
    return OPTIONS_RUN;
}
