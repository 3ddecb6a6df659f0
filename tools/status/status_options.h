// The command line of skewadj-status.
#pragma once

/* the report for people: the first form of report_forms.h */
constexpr int FORMAT_TEXT = 0;

struct status_options {
    const char* inf_file;
    bool read_clock;          /* false after -n: the file alone */
    int format;               /* the form's place in report_forms.h */
    const char* output_file;  /* null: the standard output */
    bool compare;             /* --compare: the guided comparison instead of a report */
    bool apply_rate;          /* --apply-rate: a confirmed new rate into the file instead of a report */
    bool has_reading;         /* --reading SECONDS: a check by hand recorded instead of a report */
    double reading;           /* its correction read, seconds to add */
    bool one_rate;            /* --one-rate: the drift fitted as one rate, the time off left aside */
    bool shutdown;            /* --shutdown: the machine's shutdown recorded instead of a report */
};

constexpr int OPTIONS_RUN = 0;
constexpr int OPTIONS_HELP = 1;
constexpr int OPTIONS_WRONG = 2;

// Fills the options from the arguments. Returns OPTIONS_RUN, OPTIONS_HELP for
// -? or --help, or OPTIONS_WRONG with *message set to one line saying why.
int parse_status_options(int argc, char** argv, status_options* options, const char** message);

// The usage text, ending in a newline.
const char* status_usage();
