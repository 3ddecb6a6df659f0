// The broken-down time record: local civil time exactly as the real-time clock
// holds it, with no time zone. Not the standard library's record: its fields
// are 16-bit and it carries hundredths.
#pragma once

#include <cstdint>

struct time_record {
    std::int16_t tm_sec;    /* 0-59 */
    std::int16_t tm_min;    /* 0-59 */
    std::int16_t tm_hour;   /* 0-23 */
    std::int16_t tm_mday;   /* 1-31 */
    std::int16_t tm_mon;    /* 0 = January */
    std::int16_t tm_year;   /* years since 1900 */
    std::int16_t tm_wday;   /* 0 = Sunday */
    std::int16_t tm_yday;   /* 0 = 1 January */
    std::int16_t tm_isdst;  /* always 0 */
    std::int16_t tm_hsec;   /* hundredths, always 0 */
};
