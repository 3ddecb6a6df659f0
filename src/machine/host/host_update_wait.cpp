#include "machine/host/host_update_wait.h"

#include <cerrno>
#include <ctime>
#include <linux/rtc.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr std::int64_t NS_PER_MS = 1000000;

/* what a device without the update interrupt answers RTC_UIE_ON with */
bool means_no_interrupt(int error_number) {
    return error_number == EINVAL || error_number == ENOTTY || error_number == EOPNOTSUPP ||
           error_number == ENOSYS;
}

// Reads one pending interrupt report. Returns its flags, or -1.
long take_report(int descriptor, int* error_number) {
    unsigned long report = 0;
    for (;;) {
        ssize_t got = read(descriptor, &report, sizeof report);
        if (got >= 0) return static_cast<long>(report & 0xFF);
        if (errno != EINTR) {
            *error_number = errno;
            return -1;
        }
    }
}

// Polls the device for a report for up to timeout_ms. Returns 1 when one is
// waiting, 0 when none came, -1 on failure.
int report_waiting(int descriptor, int timeout_ms, int* error_number) {
    pollfd watch = {descriptor, POLLIN, 0};
    for (;;) {
        int ready = poll(&watch, 1, timeout_ms);
        if (ready > 0 && (watch.revents & POLLIN) != 0) return 1;
        if (ready > 0) {
            *error_number = EIO;
            return -1;
        }
        if (ready == 0) return 0;
        if (errno != EINTR) {
            *error_number = errno;
            return -1;
        }
    }
}

int wait_with_interrupt_on(int descriptor, int timeout_ms, std::int64_t* arrival_ns, int* error_number) {
    std::int64_t deadline = host_monotonic_ns() + timeout_ms * NS_PER_MS;
    for (;;) {
        std::int64_t remaining_ns = deadline - host_monotonic_ns();
        if (remaining_ns <= 0) return HOST_WAIT_TIMEOUT;
        int ready = report_waiting(descriptor, static_cast<int>((remaining_ns + NS_PER_MS - 1) / NS_PER_MS),
                                   error_number);
        if (ready < 0) return HOST_WAIT_FAILED;
        if (ready == 0) continue;
        long flags = take_report(descriptor, error_number);
        if (flags < 0) return HOST_WAIT_FAILED;
        if ((flags & RTC_UF) != 0) {
            *arrival_ns = host_monotonic_ns();
            return HOST_WAIT_TICK;
        }
    }
}

}  // namespace

std::int64_t host_monotonic_ns() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 * NS_PER_MS + now.tv_nsec;
}

int host_wait_for_update(int descriptor, int timeout_ms, std::int64_t* arrival_ns, int* error_number) {
    int stale = report_waiting(descriptor, 0, error_number);
    if (stale < 0) return HOST_WAIT_FAILED;
    if (stale > 0 && take_report(descriptor, error_number) < 0) return HOST_WAIT_FAILED;

    if (ioctl(descriptor, RTC_UIE_ON, 0) < 0) {
        if (means_no_interrupt(errno)) return HOST_WAIT_NO_INTERRUPT;
        *error_number = errno;
        return HOST_WAIT_FAILED;
    }
    int outcome = wait_with_interrupt_on(descriptor, timeout_ms, arrival_ns, error_number);
    if (ioctl(descriptor, RTC_UIE_OFF, 0) < 0 && outcome != HOST_WAIT_FAILED) {
        *error_number = errno;
        return HOST_WAIT_FAILED;
    }
    return outcome;
}
