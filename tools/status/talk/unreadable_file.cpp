#include "talk/unreadable_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/os_error.h"

namespace {

std::string with_errno(int error_number) {
    char reason[OS_ERROR_TEXT_SIZE];
    os_error_text(error_number, reason, sizeof reason);
    return reason;
}

// The reason as the line gives it, or empty when the path opens as a regular
// file. O_NONBLOCK, as the report's own open, so a FIFO cannot hold the probe.
std::string reason_for(const char* path) {
    int descriptor = -1;
    do {
        descriptor = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return with_errno(errno);
    struct stat info {};
    std::string reason;
    if (fstat(descriptor, &info) != 0) {
        reason = with_errno(errno);
    } else if (S_ISDIR(info.st_mode)) {
        reason = with_errno(EISDIR);
    } else if (!S_ISREG(info.st_mode)) {
        reason = "not a regular file";
    }
    static_cast<void>(close(descriptor));
    return reason;
}

}  // namespace

std::string describe_unreadable_file(const char* path) {
    std::string line = std::string("Unable to open file '") + path + "' for reading";
    std::string reason = reason_for(path);
    if (!reason.empty()) line += ": " + reason;
    return line + ".\n";
}
