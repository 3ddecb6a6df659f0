/*
 * Builds the new contents in a temporary file beside path and puts it in place by rename, which is
 * atomic only within one file system.
 */
#include "atomic_write.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool write_all(int descriptor, const std::string& text) {
    const char* bytes = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t done = write(descriptor, bytes, left);
        // An interrupted write is tried again; a short one goes on where it stopped: 4 bytes taken
        // of 10 leave 6.
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        left -= static_cast<std::size_t>(done);
    }
    return true;
}

std::string folder_of(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // Here substr would give an empty name.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

bool write_file_atomically(const char* path, const std::string& text) {
    std::string temporary = std::string(path) + ".XXXXXX";
    int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) return false;
    /* the collector runs as a user of its own */
    bool written = fchmod(descriptor, 0644) == 0 && write_all(descriptor, text) && fsync(descriptor) == 0;
    // close stands first so that it runs even after a failed write.
    written = close(descriptor) == 0 && written;
    if (!written || rename(temporary.c_str(), path) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    // The new file is already in place, so a failure to sync the folder does not change the
    // result.
    int folder = open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}
