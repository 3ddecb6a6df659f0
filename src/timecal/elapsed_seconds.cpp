#include "timecal/elapsed_seconds.h"

#include <cstdint>

#include "timecal/calendar.h"

double elapsed_seconds(const time_record* earlier, const time_record* later) {
    std::int32_t days = day_number(later) - day_number(earlier);
    std::int16_t hours = static_cast<std::int16_t>(later->tm_hour - earlier->tm_hour);
    std::int16_t minutes = static_cast<std::int16_t>(later->tm_min - earlier->tm_min);
    // Hundredths within 0-99 add nothing: the truncating division keeps whole seconds.
    std::int16_t seconds = static_cast<std::int16_t>((later->tm_sec - earlier->tm_sec) +
                                                     (later->tm_hsec - earlier->tm_hsec) / 100);
    // Every term is a whole number far below 2^53, so the sum is exact.
    return ((86400.0 * static_cast<double>(days) + 3600.0 * static_cast<double>(hours)) +
            60.0 * static_cast<double>(minutes)) +
           static_cast<double>(seconds);
}
