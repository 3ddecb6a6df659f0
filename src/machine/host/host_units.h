// The units the host backend counts time in: instants and spans in
// nanoseconds (std::int64_t), calendar time in seconds (time_t).
#pragma once

#include <cstdint>
#include <ctime>

constexpr std::int64_t HOST_NS_PER_MS = 1000000;
constexpr std::int64_t HOST_NS_PER_SECOND = 1000 * HOST_NS_PER_MS;
/* DOS gives the time of day to the hundredth of a second */
constexpr std::int64_t HOST_NS_PER_HUNDREDTH = 10 * HOST_NS_PER_MS;
constexpr time_t HOST_SECONDS_PER_DAY = 86400;
