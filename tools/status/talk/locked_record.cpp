/*
 * Gets hold of the information file for a caller that will add one journal line, and lets go of it
 * afterwards. The first function leaves the stream open and locked only on success; the second
 * takes over that stream and the journal and closes both whatever the outcome.
 */
#include "talk/locked_record.h"

#include "infofile/read_inf_record.h"
#include "journal/journal_file.h"
#include "model/formatted.h"
#include "run/exit_codes.h"
#include "runtime/stream.h"
#include "talk/unreadable_file.h"

int open_locked_record(const char* inf_file, stream** file, inf_record* record, std::string* why) {
    *file = stream_open(inf_file, "r+");
    // A failed open and a refused lock end alike; only the second leaves a stream to close.
    if (*file == nullptr || stream_lock(*file) != 0) {
        if (*file != nullptr) stream_close(*file);
        *file = nullptr;
        /* a file that reads but cannot be written: a user not its owner */
        stream* readable = stream_open(inf_file, "r");
        if (readable != nullptr) stream_close(readable);
        *why = readable != nullptr ? formatted("Unable to open file '%s' for writing.\n", inf_file)
                                   : describe_unreadable_file(inf_file);
        return EXIT_NO_FILE;
    }
    *record = {};
    if (!read_inf_record(*file, record)) {
        // Asked before the close, while the stream still exists to tell a read error from bad
        // contents.
        bool failed = stream_read_failed(*file) != 0;
        stream_close(*file);
        *file = nullptr;
        *why = failed ? formatted("Unable to read file '%s'.\n", inf_file)
                      : formatted("Information file, %s, is not valid.\n", inf_file);
        return failed ? EXIT_NO_FILE : EXIT_INVALID_FILE;
    }
    return EXIT_DONE;
}

int append_and_release(journal_state* journal, stream* file, journal_line* line, const char* not_recorded,
                       std::string* why) {
    journal_append(journal, line);
    // A failed append leaves the file null, so this is read before journal_close.
    bool recorded = journal->file != nullptr;
    journal_close(journal);
    static_cast<void>(stream_close(file));
    if (recorded) return EXIT_DONE;
    *why = not_recorded;
    return EXIT_WRITE;
}
