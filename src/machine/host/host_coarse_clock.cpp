#include "machine/host/host_coarse_clock.h"

#include <ctime>

namespace {

constexpr std::int64_t NS_PER_SECOND = 1000000000;

}  // namespace

std::int64_t host_coarse_ns() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * NS_PER_SECOND + now.tv_nsec;
}
