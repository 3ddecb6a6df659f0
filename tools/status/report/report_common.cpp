/*
 * Turns numbers and time records into text for the reports, catching format_output's characters
 * one by one in a string.
 */
#include "report/report_text.h"
#include "textio/format_output.h"

namespace {

std::string collected;

int collect(int ch) {
    collected.push_back(static_cast<char>(ch));
    return ch;
}

}  // namespace

std::string file_number(double value, const char* format) {
    // The string outlives each call, so it must be emptied first.
    collected.clear();
    format_output(collect, format, value);
    return collected;
}

std::string time_text(const time_record* time) {
    return formatted("%04d-%02d-%02d %02d:%02d:%02d", time->tm_year + 1900, time->tm_mon + 1, time->tm_mday,
                     time->tm_hour, time->tm_min, time->tm_sec);
}
