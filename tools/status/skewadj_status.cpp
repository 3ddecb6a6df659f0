// skewadj-status: what skewadj has learned about the real-time clock, read
// from its information file, and the correction an automatic run would make
// now. It only reads: the file through a read-only open, the clock through
// reading requests; only --apply-rate, asked for by name, writes the file,
// and a check found right (--compare, --reading) and a shutdown
// (--shutdown) are appended to its journal.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "talk/adjtime_drift.h"
#include "talk/apply_rate.h"
#include "atomic_write.h"
#include "talk/guided_comparison.h"
#include "talk/hand_check.h"
#include "infofile/default_inf_file.h"
#include "machine/machine_ops.h"
#include "machine/regs.h"
#include "report_forms.h"
#include "run/exit_codes.h"
#include "model/due_correction.h"
#include "model/status_facts.h"
#include "status_options.h"
#include "talk/shutdown_line.h"
#include "talk/tell.h"
#include "talk/unreadable_file.h"

namespace {

// The standard error stream is the last place anything can be told; when it
// cannot be written the exit code still says how the run ended, so what its
// writes return is not examined.
[[noreturn]] void finish(int code) {
    static_cast<void>(std::fflush(stdout));
    static_cast<void>(std::fflush(stderr));
    std::_Exit(code);
}

// Writes the machine's state back (the simulated PC's log of the reads);
// a failure ends the run.
void end_machine() {
    if (machine_finish() != MACHINE_OK) {
        tell(machine_failure_text());
        finish(EXIT_MACHINE);
    }
}

// Only this computer's RTC is the one hwclock adjusts: a machine whose
// timescale nothing declares (the simulated PC) has no /etc/adjtime.
void warn_of_hwclock_drift() {
    bool utc = false;
    if (machine_rtc_declared_utc(&utc) == MACHINE_UNAVAILABLE) return;
    tell(adjtime_drift_warning(adjtime_path()));
}

void write_standard_output(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        tell("Unable to write the standard output.\n");
        finish(EXIT_WRITE);
    }
}

// The guided comparison, which holds its own dialogue, and ends the run.
[[noreturn]] void compare(const status_options* options) {
    std::string result;
    // The default file needs no -f in the command given.
    bool named = std::strcmp(options->inf_file, DEFAULT_INF_FILE) != 0;
    int compared = guided_comparison(options->inf_file, named, &result);
    if (compared != EXIT_DONE) {
        machine_finish();
        finish(compared);
    }
    end_machine();
    write_standard_output(result);
    finish(EXIT_DONE);
}

// The machine's shutdown recorded, silently where it was.
[[noreturn]] void record_shutdown_line(const char* inf_file) {
    std::string why;
    int recorded = record_shutdown(inf_file, &why);
    if (recorded != EXIT_DONE) {
        tell(why);
        machine_finish();
        finish(recorded);
    }
    end_machine();
    finish(EXIT_DONE);
}

}  // namespace

int main(int argc, char** argv) {
    status_options options = {};
    const char* message = nullptr;
    int parsed = parse_status_options(argc, argv, &options, &message);
    if (parsed == OPTIONS_HELP) {
        write_standard_output(status_usage());
        finish(EXIT_DONE);
    }
    if (parsed == OPTIONS_WRONG) {
        tell(message);
        tell(status_usage());
        finish(EXIT_USAGE);
    }
    if (regs_init() != 0) {
        static_cast<void>(std::fprintf(stderr, "Unknown machine '%s'.\n", machine_setting()));
        finish(EXIT_MACHINE);
    }
    // Nothing runs on a machine that is off or asleep.
    if (machine_powered_down()) {
        tell(machine_failure_text());
        finish(EXIT_POWERED_DOWN);
    }
    if (options.apply_rate) apply_fitted_rate(options.inf_file, options.one_rate);
    if (options.has_reading) {
        record_hand_check(options.inf_file, std::strcmp(options.inf_file, DEFAULT_INF_FILE) != 0, options.reading);
    }
    if (options.compare) compare(&options);
    if (options.shutdown) record_shutdown_line(options.inf_file);

    // The last run's line reads no clock: the run that just ended read it.
    const report_form* form = report_form_at(options.format);
    bool last_run = form->tells_last_run;
    status_facts facts = {};
    const char* failure = "";
    int gathered = gather_status_facts(options.inf_file, options.read_clock && !last_run, &facts, &failure);
    if (gathered == FACTS_NO_FILE) {
        tell(describe_unreadable_file(options.inf_file));
        finish(EXIT_NO_FILE);
    }
    if (gathered == FACTS_INVALID_FILE) {
        static_cast<void>(std::fprintf(stderr, "Information file, %s, is not valid.\n", options.inf_file));
        finish(EXIT_INVALID_FILE);
    }
    if (gathered == FACTS_MACHINE) {
        tell(failure);
        machine_finish();
        finish(EXIT_MACHINE);
    }
    if (!last_run) warn_of_hwclock_drift();
    end_machine();
    status_drift drift = {};
    facts.one_rate = options.one_rate;
    gather_status_drift(&facts, &drift);
    reckon_due_correction(&drift, &facts);
    tell_two_rates(&drift, &facts);
    facts.drift = &drift;

    std::string report = form->render(&facts, &drift);
    if (options.output_file != nullptr) {
        if (!write_file_atomically(options.output_file, report)) {
            static_cast<void>(std::fprintf(stderr, "Unable to write file '%s'.\n", options.output_file));
            finish(EXIT_WRITE);
        }
    } else {
        write_standard_output(report);
    }
    finish(EXIT_DONE);
}
