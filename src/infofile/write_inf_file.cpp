/*
 * Prints the record as five padded lines, so that a new one covers the old.
 */
#include "infofile/write_inf_file.h"

#include "runtime/stream.h"
#include "textio/format_output.h"

namespace {

// A number of 13 digits with sign, point and three-digit exponent, such as -1.234567890123e-100,
// just fills the 20 characters.
constexpr const char* NUMBER_LINES = "%20.13lg\n%20.13lg\n%20.7lg\n";
constexpr const char* TIME_LINE = "%02d/%02d/%4d, %02d:%02d:%02d\n";

void write_time(stream* file, const time_record* time) {
    stream_print(file, TIME_LINE, time->tm_mon + 1, time->tm_mday, time->tm_year + 1900, time->tm_hour,
                 time->tm_min, time->tm_sec);
}

}  // namespace

void write_inf_file(const inf_record* record, stream* file) {
    stream_seek(file, 0);
    stream_print(file, NUMBER_LINES, record->adj_factor, record->adj_residue, record->adj_total);
    write_time(file, &record->last_adjust);
    write_time(file, &record->base_time);
}
