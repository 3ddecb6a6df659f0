/*
 * Extracts a single yes-or-no answer from an adjtime-style file and remembers it for the run.
 * host_read_timescale does the reading and parsing and keeps no state; host_rtc_keeps_local calls
 * it once and stores the answer in two statics. host_timescale_forget clears both, so the next
 * question reads the file again. A failed read is not remembered, and the call after it tries
 * afresh.
 */
#include "machine/host/host_timescale.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "machine/host/host_failure.h"
#include "machine/machine_ops.h"

namespace {

/* the file is three short lines; anything beyond them is not looked at */
constexpr int ADJTIME_READ_LIMIT = 4096;
constexpr int TIMESCALE_LINE = 3;

/* the file as read at the run's first need of it */
bool timescale_read;
bool timescale_local;

}  // namespace

int host_read_timescale(const char* path, bool* local, int* error_number) {
    *local = false;
    int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ENOENT) return 0;
        *error_number = errno;
        return -1;
    }
    char contents[ADJTIME_READ_LIMIT + 1];
    int filled = 0;
    while (filled < ADJTIME_READ_LIMIT) {
        ssize_t got = read(descriptor, contents + filled, ADJTIME_READ_LIMIT - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            *error_number = errno;
            // errno is copied out before this call because close may overwrite it.
            close(descriptor);
            return -1;
        }
        if (got == 0) break;
        filled += static_cast<int>(got);
    }
    close(descriptor);
    contents[filled] = '\0';

    const char* line = contents;
    for (int number = 1; number < TIMESCALE_LINE; ++number) {
        line = std::strchr(line, '\n');
        // A file of fewer than three lines counts as UTC and is no error.
        if (line == nullptr) return 0;
        ++line;
    }
    // Stopping at \r as well accepts CRLF endings, and the length test below refuses longer words
    // such as LOCALE.
    std::size_t length = std::strcspn(line, "\r\n");
    *local = length == 5 && std::strncmp(line, "LOCAL", 5) == 0;
    return 0;
}

void host_timescale_forget() {
    timescale_read = false;
    timescale_local = false;
}

int host_rtc_keeps_local(bool* local) {
    if (!timescale_read) {
        int error_number = 0;
        if (host_read_timescale(HOST_ADJTIME_PATH, &timescale_local, &error_number) != 0) {
            return host_fail("Cannot read", HOST_ADJTIME_PATH, error_number);
        }
        timescale_read = true;
    }
    *local = timescale_local;
    return MACHINE_OK;
}
