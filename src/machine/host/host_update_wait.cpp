#include "machine/host/host_update_wait.h"

#include <cerrno>
#include <ctime>
#include <linux/rtc.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "machine/host/host_units.h"

namespace {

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

// Only a report of another interrupt than the update's makes the wait go on,
// so the deadline is worked out only then, from the time it came.
int wait_with_interrupt_on(int descriptor, int timeout_ms, std::int64_t* arrival_ns, int* error_number) {
    int wait_ms = timeout_ms;
    std::int64_t deadline = 0;
    for (;;) {
        int ready = report_waiting(descriptor, wait_ms, error_number);
        if (ready < 0) return HOST_WAIT_FAILED;
        if (ready == 0) return HOST_WAIT_TIMEOUT;
        long flags = take_report(descriptor, error_number);
        if (flags < 0) return HOST_WAIT_FAILED;
        std::int64_t now = host_monotonic_ns();
        if ((flags & RTC_UF) != 0) {
            *arrival_ns = now;
            return HOST_WAIT_TICK;
        }
        if (deadline == 0) deadline = now + wait_ms * HOST_NS_PER_MS;
        std::int64_t remaining_ns = deadline - now;
        if (remaining_ns <= 0) return HOST_WAIT_TIMEOUT;
        wait_ms = static_cast<int>((remaining_ns + HOST_NS_PER_MS - 1) / HOST_NS_PER_MS);
    }
}

}  // namespace

std::int64_t host_monotonic_ns() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * HOST_NS_PER_SECOND + now.tv_nsec;
}

// A device opened afresh holds no report (the kernel clears them at the
// open): only a wait after an earlier one can find a report of an update
// that came before it.
int host_wait_for_update(int descriptor, host_updates* updates, int timeout_ms, std::int64_t* arrival_ns,
                         int* error_number) {
    bool looked = updates->looked;
    updates->looked = false;
    if (!looked && (updates->on || updates->report_left)) {
        int stale = report_waiting(descriptor, 0, error_number);
        if (stale < 0) return HOST_WAIT_FAILED;
        if (stale > 0 && take_report(descriptor, error_number) < 0) return HOST_WAIT_FAILED;
        updates->report_left = false;
    }
    if (!updates->on) {
        if (ioctl(descriptor, RTC_UIE_ON, 0) < 0) {
            if (means_no_interrupt(errno)) return HOST_WAIT_NO_INTERRUPT;
            *error_number = errno;
            return HOST_WAIT_FAILED;
        }
        updates->on = true;
    }
    return wait_with_interrupt_on(descriptor, timeout_ms, arrival_ns, error_number);
}

int host_update_waiting(int descriptor, host_updates* updates, int* error_number) {
    int waiting = report_waiting(descriptor, 0, error_number);
    updates->looked = waiting == 0;
    return waiting;
}

int host_start_updates(int descriptor, host_updates* updates, int* error_number) {
    if (updates->on) return 0;
    if (updates->report_left) {
        int stale = report_waiting(descriptor, 0, error_number);
        if (stale < 0) return -1;
        if (stale > 0 && take_report(descriptor, error_number) < 0) return -1;
        updates->report_left = false;
    }
    if (ioctl(descriptor, RTC_UIE_ON, 0) < 0) {
        if (means_no_interrupt(errno)) return HOST_WAIT_NO_INTERRUPT;
        *error_number = errno;
        return -1;
    }
    updates->on = true;
    updates->looked = false;
    return 0;
}

int host_take_waiting_update(int descriptor, host_updates* updates, std::int64_t* arrival_ns, int* error_number) {
    updates->looked = false;
    int waiting = report_waiting(descriptor, 0, error_number);
    if (waiting <= 0) return waiting;
    long flags = take_report(descriptor, error_number);
    if (flags < 0) return -1;
    if ((flags & RTC_UF) == 0) return 0;
    *arrival_ns = host_monotonic_ns();
    return 1;
}

int host_stop_updates(int descriptor, host_updates* updates, int* error_number) {
    if (!updates->on) return 0;
    updates->on = false;
    updates->looked = false;
    /* an update may have come since the last wait took its report */
    updates->report_left = true;
    if (ioctl(descriptor, RTC_UIE_OFF, 0) < 0) {
        *error_number = errno;
        return -1;
    }
    return 0;
}
