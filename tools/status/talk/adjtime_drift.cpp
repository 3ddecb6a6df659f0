/*
 * Turns the first field of an adjtime file into a ready-made warning line, or into an empty string
 * that a caller can print without checking.
 */
#include "talk/adjtime_drift.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

const char* adjtime_path() {
    const char* path = std::getenv("SKEWADJ_STATUS_ADJTIME");
    return path != nullptr && path[0] != '\0' ? path : ADJTIME_PATH;
}

std::string adjtime_drift_warning(const char* path) {
    std::ifstream file(path);
    std::string first_line;
    if (!std::getline(file, first_line)) return "";
    std::istringstream fields(first_line);
    std::string drift;
    if (!(fields >> drift)) return "";
    char* end = nullptr;
    errno = 0;
    double seconds_a_day = std::strtod(drift.c_str(), &end);
    // The whole field must parse: "0.5s" stops at the s. errno, cleared above since strtod does
    // not reset it, catches 1e999, and isfinite drops the inf and nan strtod accepts.
    bool number = end != drift.c_str() && *end == '\0' && errno == 0 && std::isfinite(seconds_a_day);
    if (!number || seconds_a_day == 0.0) return "";
    return std::string("Warning: ") + path + " holds a drift of " + drift +
           " s a day, which hwclock --adjust would correct as well: correct the RTC with skewadj or with hwclock, "
           "not both (see skewadj(8)).\n";
}
