/*
 * Prints the stored values to the error stream without converting them, so January shows as tm_mon
 * = 0 and the year 2024 as tm_year = 124. Nothing is range-checked: a field outside its range is
 * printed as it stands.
 */
#include "timecal/dump_tm.h"

#include "runtime/stream.h"
#include "textio/format_output.h"

void dump_tm(const char* label, const time_record* record) {
    stream_print(std_err, "dump_tm for %s\n", label);
    stream_print(std_err, "tm_sec = %d\n", record->tm_sec);
    stream_print(std_err, "tm_min = %d\n", record->tm_min);
    stream_print(std_err, "tm_hour = %d\n", record->tm_hour);
    stream_print(std_err, "tm_mday = %d\n", record->tm_mday);
    stream_print(std_err, "tm_mon = %d\n", record->tm_mon);
    stream_print(std_err, "tm_year = %d\n", record->tm_year);
    stream_print(std_err, "tm_yday = %d\n", record->tm_yday);
    stream_print(std_err, "tm_isdst = %d\n", record->tm_isdst);
    stream_print(std_err, "tm_hsec = %d\n", record->tm_hsec);
    stream_print(std_err, "tm_wday = %d\n", record->tm_wday);
}
