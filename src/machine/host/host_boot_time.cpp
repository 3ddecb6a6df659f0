/*
 * Takes the boot's id as text from procfs and works out the suspended time by subtracting one
 * clock from another; the id is stored first, so a clock that fails leaves boot_id filled and both
 * times untouched.
 */
#include "machine/host/host_boot_time.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "machine/host/host_units.h"
#include "machine/machine_ops.h"

namespace {

constexpr const char* BOOT_ID_PATH = "/proc/sys/kernel/random/boot_id";
constexpr std::int64_t MS_PER_SECOND = 1000;

std::int64_t ms_of(const timespec* time) {
    // Each clock is cut down to whole milliseconds on its own, so the difference can show 1 ms
    // without any sleep: 1.9996 s and 2.0001 s give 1999 and 2000.
    return static_cast<std::int64_t>(time->tv_sec) * MS_PER_SECOND + time->tv_nsec / HOST_NS_PER_MS;
}

}  // namespace

int host_boot_time(char* boot_id, int size, std::int64_t* since_boot_ms, std::int64_t* asleep_ms) {
    int descriptor = ::open(BOOT_ID_PATH, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return MACHINE_FAILED;
    ssize_t got;
    do {
        // One byte is kept back for the NUL, so a size of 1 reads nothing and fails below.
        got = ::read(descriptor, boot_id, static_cast<size_t>(size - 1));
    } while (got < 0 && errno == EINTR);
    ::close(descriptor);
    if (got <= 0) return MACHINE_FAILED;
    int length = static_cast<int>(got);
    while (length > 0 && (boot_id[length - 1] == '\n' || boot_id[length - 1] == ' ')) --length;
    boot_id[length] = '\0';
    if (length == 0) return MACHINE_FAILED;
    // Monotonic first: read second, the time since boot is never the less of
    // the two, and the time asleep never below nothing.
    timespec running = {};
    timespec now = {};
    if (::clock_gettime(CLOCK_MONOTONIC, &running) != 0 || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0) {
        return MACHINE_FAILED;
    }
    *since_boot_ms = ms_of(&now);
    std::int64_t asleep = *since_boot_ms - ms_of(&running);
    *asleep_ms = asleep < 0 ? 0 : asleep;
    return MACHINE_OK;
}
