/*
 * Adds the offset to tm_mday, then walks month by month until the day fits the month reached. For
 * example, 31 January plus 1 gives day 32, which less 31 becomes 1 February.
 */
#include "timecal/move_date.h"

#include "timecal/calendar.h"

void move_date(time_record* date, std::int32_t days) {
    std::int32_t day = date->tm_mday + days;
    std::int16_t length = month_length(date->tm_year + 1900, date->tm_mon);
    while (day < 1 || day > length) {
        if (day < 1) {
            if (date->tm_mon == 0) {
                date->tm_mon = 12;
                --date->tm_year;
            }
            --date->tm_mon;
            // The length is that of the month just entered: day 0 of March becomes February's last
            // day.
            length = month_length(date->tm_year + 1900, date->tm_mon);
            day += length;
        } else {
            day -= length;
            ++date->tm_mon;
            if (date->tm_mon == 12) {
                date->tm_mon = 0;
                ++date->tm_year;
            }
            length = month_length(date->tm_year + 1900, date->tm_mon);
        }
        // A month the clock could not hold has no length to walk by.
        if (length == 0) break;
    }
    date->tm_mday = static_cast<std::int16_t>(day);
}
