#include "journal/write_journal_line.h"

#include "journal/journal_format.h"
#include "runtime/stream.h"
#include "textio/format_output.h"

namespace {

constexpr const char* READING = "%s %04d-%02d-%02d %02d:%02d:%02d.%03d ";
constexpr const char* RECORD = " %.13lg %.13lg %.7lg";
/* 19 digits and a sign hold every 64-bit value */
constexpr int DIGITS_64 = 21;

// Zero gets a plus, as the reader requires; a negative value brings its own minus from the number
// format.
const char* sign_of(std::int32_t value) { return value >= 0 ? "+" : ""; }

// Divides by ten in 16-bit pieces, each remainder and piece within 32 bits:
// the DOS build has no 64-bit division. Returns the remainder.
std::uint32_t divide_by_ten(std::uint64_t* value) {
    std::uint64_t quotient = 0;
    std::uint32_t remainder = 0;
    for (int shift = 48; shift >= 0; shift -= 16) {
        // The remainder is at most 9, so part is at most 655359 and its tenth fits 16 bits. For
        // 65546 the pieces are 1 and 10: the first gives 0 with 1 over, then 65536 + 10 gives 6554
        // with 6 over.
        std::uint32_t part = (remainder << 16) | static_cast<std::uint32_t>((*value >> shift) & 0xFFFF);
        quotient |= static_cast<std::uint64_t>(part / 10) << shift;
        remainder = part % 10;
    }
    *value = quotient;
    return remainder;
}

}  // namespace

// The digits written by hand: the output engine's widest integer is 32 bits.
void write_journal_count(stream* file, bool known, std::int64_t count) {
    if (!known) {
        stream_print(file, " -");
        return;
    }
    char digits[DIGITS_64];
    int at = DIGITS_64;
    digits[--at] = '\0';
    std::uint64_t value = count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
    do {
        digits[--at] = static_cast<char>('0' + divide_by_ten(&value));
    } while (value != 0);
    if (count < 0) digits[--at] = '-';
    stream_print(file, " %s", digits + at);
}

const char* journal_kind_name(journal_kind kind) { return JOURNAL_KIND_NAMES[kind]; }

void write_journal_line(const journal_line* line, stream* file) {
    const time_record* reading = &line->reading;
    stream_print(file, READING, journal_kind_name(line->kind), reading->tm_year + 1900, reading->tm_mon + 1,
                 reading->tm_mday, reading->tm_hour, reading->tm_min, reading->tm_sec, line->phase_ms);
    stream_print(file, "%s%ld", sign_of(line->step), line->step);
    if (line->has_record) {
        stream_print(file, RECORD, line->factor, line->residue, line->total);
    } else {
        stream_print(file, " - - -");
    }
    stream_print(file, " %ld %s%ld", line->runs, sign_of(line->auto_seconds), line->auto_seconds);
    write_line_tail(line, file);
    stream_print(file, "\n");
}
