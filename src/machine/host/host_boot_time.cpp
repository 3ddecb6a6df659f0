/*
 * Reads the kernel's boot id, trims it, and only then takes the time since boot, so a failure on
 * the way leaves since_boot_ms untouched though boot_id may already be overwritten.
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

}  // namespace

int host_boot_time(char* boot_id, int size, std::int64_t* since_boot_ms) {
    int descriptor = ::open(BOOT_ID_PATH, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return MACHINE_FAILED;
    ssize_t got;
    do {
        // One byte is held back for the terminator, so size must be at least 2 for anything to be
        // read.
        got = ::read(descriptor, boot_id, static_cast<size_t>(size - 1));
    } while (got < 0 && errno == EINTR);
    ::close(descriptor);
    if (got <= 0) return MACHINE_FAILED;
    int length = static_cast<int>(got);
    while (length > 0 && (boot_id[length - 1] == '\n' || boot_id[length - 1] == ' ')) --length;
    boot_id[length] = '\0';
    if (length == 0) return MACHINE_FAILED;
    timespec now = {};
    if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0) return MACHINE_FAILED;
    *since_boot_ms = static_cast<std::int64_t>(now.tv_sec) * MS_PER_SECOND + now.tv_nsec / HOST_NS_PER_MS;
    return MACHINE_OK;
}
