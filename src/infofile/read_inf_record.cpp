/*
 * Parses three numbers and then two times, stopping at the first that fails; the fields before it
 * are filled by then.
 */
#include "infofile/read_inf_record.h"

#include <cstdint>

#include "textio/is_finite.h"
#include "textio/scan_input.h"
#include "timecal/calendar.h"

namespace {

constexpr const char* NUMBER_LINE = "%20lf";
constexpr const char* TIME_LINE = "%2d/%2d/%4d, %2d:%2d:%2d\n";
constexpr std::int16_t TIME_FIELDS = 6;

bool read_number(stream* file, double* value) {
    // The count is tested first, so that a value not converted is never examined.
    return stream_scan(file, NUMBER_LINE, value) == 1 && is_finite(*value);
}

bool in_range(std::int16_t value, std::int16_t lowest, std::int16_t highest) {
    return value >= lowest && value <= highest;
}

// A line is month/day/year, hour:minute:second.
bool read_time(stream* file, time_record* time) {
    std::int16_t month = 0;
    std::int16_t day = 0;
    std::int16_t year = 0;
    std::int16_t hour = 0;
    std::int16_t minute = 0;
    std::int16_t second = 0;
    if (stream_scan(file, TIME_LINE, &month, &day, &year, &hour, &minute, &second) != TIME_FIELDS) {
        return false;
    }
    // Each field is checked alone: the day is held to 1 to 31 whatever the month, and the year is
    // not limited.
    if (!in_range(month, 1, 12) || !in_range(day, 1, 31) || !in_range(hour, 0, 23) ||
        !in_range(minute, 0, 59) || !in_range(second, 0, 59)) {
        return false;
    }
    make_tm(year, month, day, hour, minute, second, time);
    return true;
}

}  // namespace

bool read_inf_record(stream* file, inf_record* record) {
    // The order of these calls is the order of the lines in the file, and must stay that of
    // write_inf_file.
    return read_number(file, &record->adj_factor) && read_number(file, &record->adj_residue) &&
           read_number(file, &record->adj_total) && read_time(file, &record->last_adjust) &&
           read_time(file, &record->base_time);
}
