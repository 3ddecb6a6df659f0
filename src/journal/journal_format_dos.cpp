#include "journal/journal_format.h"

#include "journal/write_journal_line.h"
#include "runtime/stream.h"
#include "textio/format_output.h"

// DOS knows nothing of boots and keeps one rate: its lines are version 1's,
// byte for byte, and only an intent or undone line carries a boot ("- -").
const int JOURNAL_VERSION_WRITTEN = 1;

void write_line_tail(const journal_line* line, stream* file) {
    if (line->kind != JOURNAL_INTENT && line->kind != JOURNAL_UNDONE) return;
    stream_print(file, " %s", line->has_boot ? line->boot_id : "-");
    write_journal_count(file, line->has_boot, line->uptime_ms);
    stream_print(file, " %s", journal_kind_name(line->operation));
}
