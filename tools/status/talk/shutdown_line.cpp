/*
 * Adds a shutdown line to a journal that already exists, holding the information file's lock from
 * before the journal is opened until the line is appended. The RTC is read only once the journal
 * is known to be open, and a failure at either step releases what is held and returns its own exit
 * code.
 */
#include "talk/shutdown_line.h"

#include "journal/journal_file.h"
#include "journal/journal_path.h"
#include "journal/record_line.h"
#include "machine/machine_ops.h"
#include "model/formatted.h"
#include "run/exit_codes.h"
#include "runtime/stream.h"
#include "talk/locked_record.h"
#include "timecal/read_rtc_tm.h"

namespace {

// Why the journal took no line: one the journal's own reading said, or one
// saying it is not there, which a shutdown never begins.
std::string journal_missing_text(const char* inf_file) {
    // The path is built again and tried for reading, only to choose the message: a journal that
    // opens is there, so its absence is not blamed.
    char name[JOURNAL_PATH_SIZE] = {};
    if (!journal_path(inf_file, ".jnl", name)) return "The shutdown was not recorded.\n";
    stream* there = stream_open(name, "r");
    if (there != nullptr) {
        stream_close(there);
        return "The shutdown was not recorded.\n";
    }
    return formatted("Journal '%s' not found: the shutdown was not recorded.\n", name);
}

}  // namespace

int record_shutdown(const char* inf_file, std::string* why) {
    stream* file = nullptr;
    inf_record record = {};
    int opened = open_locked_record(inf_file, &file, &record, why);
    if (opened != EXIT_DONE) return opened;
    journal_state journal = {};
    // False here, where a check passes true: a missing journal is not begun.
    journal_open(inf_file, false, &journal);
    if (journal.file == nullptr) {
        stream_close(file);
        *why = journal_missing_text(inf_file);
        return EXIT_WRITE;
    }
    time_record now = {};
    std::int16_t outcome = read_rtc_tm(&now);
    if (outcome != CLOCK_OK) {
        journal_close(&journal);
        stream_close(file);
        *why = outcome == CLOCK_STOPPED ? "Real-time clock is not running.\n" : machine_failure_text();
        return EXIT_MACHINE;
    }
    journal_line line = {};
    /* read at the tick: the second itself, .000 */
    record_line(JOURNAL_SHUTDOWN, &now, 0, 0, &record, &line);
    return append_and_release(&journal, file, &line, "The shutdown was not recorded.\n", why);
}
