/*
 * Records a hand check as a journal line while the information file stays locked. The lock comes
 * first, then the journal with any pending intent settled, then the clock reading, so the line is
 * built from the settled record. Each failure before the append closes what was opened.
 */
#include "talk/record_check.h"

#include <cmath>

#include "correct/settle_intent.h"
#include "journal/journal_file.h"
#include "journal/record_line.h"
#include "machine/machine_ops.h"
#include "run/exit_codes.h"
#include "runtime/stream.h"
#include "talk/locked_record.h"
#include "timecal/read_rtc_tm.h"

// 0.499 and -0.499 pass, 0.5 and -0.5 do not; a NaN compares false and is refused.
bool is_within_half_second(double correction) { return std::fabs(correction) < 0.5; }

int record_check(const char* inf_file, double correction, std::string* why) {
    stream* file = nullptr;
    inf_record record = {};
    int opened = open_locked_record(inf_file, &file, &record, why);
    if (opened != EXIT_DONE) return opened;
    journal_state journal = {};
    journal_open(inf_file, true, &journal);
    // A check read against a clock a cut-off run may have stepped: its
    // record comes first, as for any run.
    if (journal.has_pending) settle_intent(file, &record, &journal);
    time_record now = {};
    std::int16_t outcome = read_rtc_tm(&now);
    // Taken straight after the RTC read, so that the phase belongs to that tick.
    std::int64_t tick_ms = machine_monotonic_ms();
    if (outcome != CLOCK_OK) {
        journal_close(&journal);
        stream_close(file);
        *why = outcome == CLOCK_STOPPED ? "Real-time clock is not running.\n" : machine_failure_text();
        return EXIT_MACHINE;
    }
    journal_line line = {};
    record_line(JOURNAL_CHECK, &now, tick_phase_ms(tick_ms), 0, &record, &line);
    /* + 0.0 writes no -0 */
    line.total = correction + 0.0;
    return append_and_release(&journal, file, &line, "The check was not recorded.\n", why);
}
