/*
 * Writes the version-2 tail of a journal line: the power fields on every line, then the operation
 * and the rates where the kind takes them. The reader goes by the count of fields, so a value not
 * known must still fill its place.
 */
#include "journal/journal_format.h"

#include "journal/write_journal_line.h"
#include "runtime/stream.h"
#include "textio/format_output.h"

const int JOURNAL_VERSION_WRITTEN = 2;

namespace {

void write_temperature(stream* file, const journal_line* line) {
    if (!line->has_temperature) {
        stream_print(file, " -");
        return;
    }
    int tenths = line->temperature_dc;
    // The sign is written apart from the digits, as -5 / 10 is 0 and would lose it: -5 tenths
    // gives "-0.5".
    int magnitude = tenths < 0 ? -tenths : tenths;
    stream_print(file, " %s%d.%d", tenths < 0 ? "-" : "", magnitude / 10, magnitude % 10);
}

bool carries_rates(const journal_line* line) {
    return line->kind == JOURNAL_RATE || (line->kind == JOURNAL_INTENT && line->operation == JOURNAL_RATE);
}

}  // namespace

void write_line_tail(const journal_line* line, stream* file) {
    stream_print(file, " %s", line->has_boot ? line->boot_id : "-");
    write_journal_count(file, line->has_boot, line->uptime_ms);
    write_journal_count(file, line->has_asleep, line->asleep_ms);
    write_temperature(file, line);
    if (line->kind == JOURNAL_INTENT || line->kind == JOURNAL_UNDONE) {
        stream_print(file, " %s", journal_kind_name(line->operation));
    }
    if (!carries_rates(line)) return;
    if (line->has_rates) {
        stream_print(file, " %.7lg %.4lg", line->rate_difference, line->share_off);
    } else {
        stream_print(file, " - -");
    }
}
