#include "journal/journal_file.h"

#include "journal/journal_format.h"
#include "journal/journal_path.h"
#include "journal/read_journal_line.h"
#include "journal/write_journal_line.h"
#include "runtime/stream.h"
#include "textio/format_output.h"

namespace {

// The stream keeps the path it was opened with for the run.
char journal_name[JOURNAL_PATH_SIZE];
char aside_name[JOURNAL_PATH_SIZE];
char fold_name[JOURNAL_PATH_SIZE];

enum read_outcome { READ_WHOLE, READ_EMPTY, READ_DAMAGED };

// A line as next_text keeps it: JOURNAL_LINE_MAX characters, the CR of its
// line end and the NUL after them.
constexpr int TEXT_SIZE = JOURNAL_LINE_MAX + 2;

// One line without its line end; false at the end of the file. The journal
// is read as its bytes stand, so that nothing in it goes unseen (text mode
// would end the file at a Ctrl-Z, and lines appended after one would never
// be read): the CR before the LF is taken off here. *unfit is set for a line
// longer than JOURNAL_LINE_MAX or holding a NUL, which the writer never
// writes, *torn for a last line without its line end, as a write cut off
// leaves it. The characters the stream can lend are walked where it holds
// them; the others (a NUL, a buffer's end) come a call at a time. length
// counts one past what is kept for a line too long.
bool next_text(stream* file, char* text, bool* unfit, bool* torn) {
    int length = 0;
    bool nul = false;
    int ch = 0;
    for (;;) {
        const unsigned char* lent = nullptr;
        int count = stream_lend(file, &lent);
        int used = 0;
        for (; used < count && lent[used] != '\n' && lent[used] != 0; ++used) {
            if (length < TEXT_SIZE - 1) text[length] = static_cast<char>(lent[used]);
            if (length < TEXT_SIZE) ++length;
        }
        stream_take(file, used);
        ch = stream_get(file);
        if (ch < 0 || ch == '\n') break;
        nul = nul || ch == 0;
        if (length < TEXT_SIZE - 1) text[length] = static_cast<char>(ch);
        if (length < TEXT_SIZE) ++length;
    }
    if (ch < 0 && length == 0) return false;
    if (length < TEXT_SIZE && length > 0 && text[length - 1] == '\r') --length;
    *unfit = nul || length > JOURNAL_LINE_MAX;
    text[*unfit ? 0 : length] = '\0';
    *torn = ch < 0;
    return true;
}

// Kept out of line: one copy of it for its two callers, as SKEWADJ.COM has
// little room in its segment.
[[gnu::noinline]] void take_line(journal_state* journal, const journal_line* line) {
    if (line->kind == JOURNAL_UNKNOWN) return;
    journal->has_last = true;
    journal->last = *line;
    if (line->kind == JOURNAL_INTENT) {
        journal->has_pending = true;
        journal->pending = *line;
    } else if (line->kind != JOURNAL_HOUR && line->kind != JOURNAL_FOLD && line->kind != JOURNAL_CHECK &&
               line->kind != JOURNAL_SHUTDOWN) {
        journal->has_pending = false;
    }
    journal->runs = line->runs;
    journal->auto_seconds = line->auto_seconds;
}

// The values of a line checked; false where they do not convert.
bool take_text(journal_state* journal, const char* text, journal_line* line) {
    if (!read_journal_line(text, line)) return false;
    take_line(journal, line);
    return true;
}

// The lines after the version line. Every line is checked, but only the
// last of a known kind gives the journal its values, and each line that an
// hour, a fold, a check or a shutdown follows: those leave the intent before them pending,
// and a run needs the values of that intent. With pass_damage, for a damaged
// journal read again from its start, a line that fails is passed over as if
// it were not there; it may have been the completion of the intent before
// it, which then stays pending, and the run that settles it measures whether
// its step reached the clock, which decides either way.
read_outcome read_lines(stream* file, journal_state* journal, bool pass_damage) {
    char texts[2][TEXT_SIZE];
    char* text = texts[0];
    const char* last = nullptr;
    bool unfit = false;
    bool torn = false;
    journal_line line = {};
    for (;;) {
        bool more = next_text(file, text, &unfit, &torn);
        // A torn line may read as a whole one with a number cut short, and a
        // line appended after it would be joined to it: the journal is damaged.
        if (more && (unfit || torn || !check_journal_line(text, &line))) {
            if (!pass_damage) return READ_DAMAGED;
            continue;
        }
        if (more && line.kind == JOURNAL_UNKNOWN) continue;
        bool keeps_intent = more && (line.kind == JOURNAL_HOUR || line.kind == JOURNAL_FOLD ||
                                     line.kind == JOURNAL_CHECK || line.kind == JOURNAL_SHUTDOWN);
        if (last != nullptr && (keeps_intent || !more) && !take_text(journal, last, &line)) return READ_DAMAGED;
        if (!more) return stream_read_failed(file) != 0 ? READ_DAMAGED : READ_WHOLE;
        last = text;
        text = last == texts[0] ? texts[1] : texts[0];
    }
}

// Reads the journal from its start; its version line is one a reader knows.
read_outcome read_through(stream* file, journal_state* journal) {
    char text[TEXT_SIZE];
    bool unfit = false;
    bool torn = false;
    if (!next_text(file, text, &unfit, &torn)) return stream_read_failed(file) != 0 ? READ_DAMAGED : READ_EMPTY;
    int version = unfit || torn ? 0 : journal_version_of(text);
    if (version == 0) return READ_DAMAGED;
    read_outcome outcome = read_lines(file, journal, false);
    journal->older = version < JOURNAL_VERSION_WRITTEN;
    return outcome;
}

const char* own_version_line() { return JOURNAL_VERSION_LINES[JOURNAL_VERSION_WRITTEN - 1]; }

void forget(journal_state* journal) {
    *journal = journal_state{};
}

// What was read stays: an intent pending in a damaged journal that could not
// be begun again is still settled, though nothing is written of it.
void give_up(journal_state* journal, const char* why) {
    stream_print(std_err, "Journal '%s' %s: the run goes on without it.\n", journal_name, why);
    if (journal->file != nullptr) stream_close(journal->file);
    journal->file = nullptr;
}

// A new journal: its version line, synced.
stream* begin_journal() {
    stream* file = stream_open(journal_name, "wx");
    if (file == nullptr) return nullptr;
    if (stream_lock(file) != 0) {
        stream_close(file);
        return nullptr;
    }
    stream_print(file, "%s\n", own_version_line());
    if (stream_sync(file) != 0) {
        stream_close(file);
        return nullptr;
    }
    return file;
}

bool exists(const char* path) {
    stream* probe = stream_open(path, "r");
    if (probe == nullptr) return false;
    stream_close(probe);
    return true;
}

bool is_folded_away(journal_kind kind) {
    return kind == JOURNAL_AUTO || kind == JOURNAL_FOLD || kind == JOURNAL_INTENT || kind == JOURNAL_UNDONE;
}

// Writes the journal again into the fold file: each stretch of automatic
// lines becomes one fold line holding the last one's reading and record and
// the sum of their steps; completed intents go; every other line stays as
// it was, the version line too. Returns false when the new file was not made
// whole.
bool write_folded(stream* file, stream* folded) {
    if (stream_seek(file, 0) != 0) return false;
    char text[TEXT_SIZE];
    bool unfit = false;
    bool torn = false;
    if (!next_text(file, text, &unfit, &torn)) return false;
    stream_print(folded, "%s\n", text);
    journal_line fold = {};
    bool folding = false;
    while (next_text(file, text, &unfit, &torn)) {
        journal_line line = {};
        if (unfit || torn || !read_journal_line(text, &line)) return false;
        if (is_folded_away(line.kind)) {
            if (line.kind == JOURNAL_AUTO || line.kind == JOURNAL_FOLD) {
                std::int32_t steps = folding ? fold.step : 0;
                fold = line;
                fold.kind = JOURNAL_FOLD;
                fold.step = steps + line.step;
                folding = true;
            }
            continue;
        }
        if (folding) write_journal_line(&fold, folded);
        folding = false;
        stream_print(folded, "%s\n", text);
    }
    if (folding) write_journal_line(&fold, folded);
    return stream_read_failed(file) == 0;
}

// The fold file made the journal, opened and locked. Where the rename failed
// after the old journal was removed, the fold file holds it whole and the
// next run takes it from there.
bool take_fold(journal_state* journal) {
    if (stream_rename(fold_name, journal_name) != 0 && !exists(journal_name)) return false;
    journal->file = stream_open(journal_name, "r+b");
    return journal->file != nullptr && stream_lock(journal->file) == 0;
}

// Folds the journal through a new file renamed over it. On false the journal
// is as it was, or the fold file holds it.
bool fold_journal(journal_state* journal) {
    stream* folded = stream_open(fold_name, "w");
    if (folded == nullptr) return false;
    if (!write_folded(journal->file, folded)) {
        stream_discard(folded);
        return false;
    }
    if (stream_close(folded) != 0) return false;
    stream_close(journal->file);
    journal->file = nullptr;
    return take_fold(journal);
}

// Copies every whole line of the damaged journal, in order: a line the
// reader takes whole with its line end, of a kind known or not. The first
// line is the journal's version line, which the new journal writes itself,
// unless it is a line of a known kind: a journal that lost its version line
// keeps the line after it. Returns false when the damaged journal cannot be
// read to its end.
bool copy_whole_lines(stream* damaged, stream* fresh) {
    if (stream_seek(damaged, 0) != 0) return false;
    char text[TEXT_SIZE];
    bool unfit = false;
    bool torn = false;
    bool first = true;
    journal_line line = {};
    while (next_text(damaged, text, &unfit, &torn)) {
        bool whole = !unfit && !torn && check_journal_line(text, &line);
        if (whole && (!first || line.kind != JOURNAL_UNKNOWN)) stream_print(fresh, "%s\n", text);
        first = false;
    }
    return stream_read_failed(damaged) == 0;
}

// Keeps the damaged journal aside and begins a new one holding its whole
// lines, so that the history goes on and an intent they leave pending is
// pending there too, at its place. The new journal is written and synced as
// a fold file before the damaged one is moved: a run cut off between the two
// renames leaves it for the next run. Returns false when the run goes on
// without a journal.
bool begin_again(journal_state* journal) {
    stream* damaged = journal->file;
    journal->damaged = false;
    stream* fresh = stream_open(fold_name, "w");
    bool begun = fresh != nullptr;
    if (begun) {
        stream_print(fresh, "%s\n", own_version_line());
        if (copy_whole_lines(damaged, fresh)) {
            begun = stream_close(fresh) == 0;
        } else {
            stream_discard(fresh);
            begun = false;
        }
    }
    stream_close(damaged);
    journal->file = nullptr;
    if (!begun) {
        give_up(journal, "cannot be begun");
        return false;
    }
    if (stream_rename(journal_name, aside_name) != 0) {
        give_up(journal, "is damaged and cannot be kept aside");
        return false;
    }
    stream_print(std_err, "Journal '%s' is damaged: kept as '%s', a new one begun.\n", journal_name, aside_name);
    if (take_fold(journal)) return true;
    give_up(journal, "cannot be begun");
    return false;
}

// A journal begun in an older version is written again under this build's
// version line, its lines byte for byte (a reader takes each by its own
// count of fields), through a fold file renamed over it as a fold is: a run
// cut off leaves the one or the other whole. Where the fold file cannot be
// made, the new lines go under the old version line, which reads as well.
// Returns false when the run goes on without a journal.
bool take_own_version(journal_state* journal) {
    journal->older = false;
    stream* fresh = stream_open(fold_name, "w");
    if (fresh == nullptr) return true;
    stream_print(fresh, "%s\n", own_version_line());
    if (!copy_whole_lines(journal->file, fresh)) {
        stream_discard(fresh);
        return true;
    }
    if (stream_close(fresh) != 0) return true;
    stream_close(journal->file);
    journal->file = nullptr;
    if (take_fold(journal)) return true;
    give_up(journal, "cannot be written");
    return false;
}

}  // namespace

void journal_open(const char* inf_file, bool begin, journal_state* journal) {
    forget(journal);
    if (!journal_path(inf_file, ".jnl", journal_name) || !journal_path(inf_file, ".bad", aside_name) ||
        !journal_path(inf_file, ".jnt", fold_name)) {
        // No journal name can be made: the path is too long for one.
        if (begin) stream_print(std_err, "No journal beside '%s': the run goes on without it.\n", inf_file);
        return;
    }
    // A fold that removed the old journal and did not get to the rename left
    // the new one whole.
    if (!exists(journal_name) && exists(fold_name)) stream_rename(fold_name, journal_name);
    stream* file = stream_open(journal_name, "r+b");
    if (file == nullptr) {
        if (exists(journal_name)) {
            give_up(journal, "cannot be written");
            return;
        }
        if (!begin) return;
        journal->file = begin_journal();
        if (journal->file == nullptr) give_up(journal, "cannot be begun");
        return;
    }
    journal->file = file;
    if (stream_lock(file) != 0) {
        give_up(journal, "cannot be locked");
        return;
    }
    read_outcome outcome = read_through(file, journal);
    if (outcome == READ_WHOLE) return;
    // A journal cut off as it was begun, before its version line.
    if (outcome == READ_EMPTY) {
        stream_print(file, "%s\n", own_version_line());
        if (stream_sync(file) != 0) give_up(journal, "cannot be written");
        return;
    }
    // Its whole lines read again from the start, for the history's values
    // and an intent a run cut off left pending; it is kept aside only when
    // the run writes its first line.
    forget(journal);
    journal->file = file;
    journal->damaged = true;
    if (stream_seek(file, 0) == 0) read_lines(file, journal, true);
}

void journal_append(journal_state* journal, journal_line* line) {
    if (journal->file == nullptr) return;
    if (journal->damaged && !begin_again(journal)) return;
    if (journal->older && !take_own_version(journal)) return;
    if (line->kind == JOURNAL_AUTO && line->step != 0) {
        ++journal->runs;
        journal->auto_seconds += line->step;
    }
    line->runs = journal->runs;
    line->auto_seconds = journal->auto_seconds;
    long length = stream_seek_end(journal->file);
    // A pending intent is never folded away: the journal waits past its bound
    // until the intent is settled.
    if (length >= 0 && length + JOURNAL_LINE_MAX > JOURNAL_BOUND && !journal->has_pending &&
        !fold_journal(journal)) {
        give_up(journal, "cannot be folded");
        return;
    }
    if (length < 0 || stream_seek_end(journal->file) < 0) {
        give_up(journal, "cannot be written");
        return;
    }
    write_journal_line(line, journal->file);
    if (stream_sync(journal->file) != 0) {
        give_up(journal, "cannot be written");
        return;
    }
    take_line(journal, line);
}

void journal_close(journal_state* journal) {
    if (journal->file != nullptr) stream_close(journal->file);
    forget(journal);
}
