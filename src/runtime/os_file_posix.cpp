#include "runtime/os_file.h"

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/os_error.h"

namespace {

/* the reason of an open refused for a file that is neither regular nor a directory */
constexpr int NOT_A_FILE = -1;

/* the last open for writing or lock that failed, by error number; 0: none */
int last_failure = 0;

}  // namespace

// A call that a signal interrupts before it has done anything is made again;
// EINTR from any of them is never a failure of the file.
int os_file_open(const char* path, os_open_mode mode) {
    int flags = O_RDONLY;
    bool writable = true;
    switch (mode) {
        case OS_OPEN_READ:
            flags = O_RDONLY;
            writable = false;
            break;
        case OS_OPEN_UPDATE:
            flags = O_RDWR;
            break;
        case OS_OPEN_REPLACE:
            flags = O_WRONLY | O_CREAT | O_TRUNC;
            break;
        case OS_OPEN_CREATE_NEW:
            flags = O_WRONLY | O_CREAT | O_EXCL;
            break;
    }
    if (writable) last_failure = 0;
    // O_NONBLOCK so that a FIFO or a device cannot hold the open; it is
    // cleared again once the file is known to be regular, by a status of no
    // flags at all, since the open set none that F_SETFL can change.
    int fd;
    do {
        fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (writable) last_failure = errno;
        return -1;
    }
    struct stat info {};
    int refusal = 0;
    if (::fstat(fd, &info) != 0) {
        refusal = errno;
    } else if (S_ISDIR(info.st_mode)) {
        refusal = EISDIR;
    } else if (!S_ISREG(info.st_mode)) {
        refusal = NOT_A_FILE;
    } else if (writable && (flags & O_CREAT) == 0 && (info.st_mode & 0222) == 0) {
        // Without any write permission bit a file is read-only for root as well.
        refusal = EACCES;
    }
    if (refusal != 0) {
        if (writable) last_failure = refusal;
        // A file this open created is not left behind.
        if ((flags & O_EXCL) != 0) ::unlink(path);
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, 0);
    return fd;
}

const char* os_file_failure(bool* missing) {
    static char text[OS_ERROR_TEXT_SIZE];
    *missing = last_failure == ENOENT;
    text[0] = '\0';
    if (last_failure == NOT_A_FILE) return "Not a regular file";
    if (last_failure != 0) os_error_text(last_failure, text, sizeof text);
    return text;
}

int os_file_read(int handle, char* bytes, int count) {
    ssize_t got;
    do {
        got = ::read(handle, bytes, static_cast<size_t>(count));
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : static_cast<int>(got);
}

int os_file_write(int handle, const char* bytes, int count) {
    while (count > 0) {
        ssize_t done = ::write(handle, bytes, static_cast<size_t>(count));
        if (done < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        bytes += done;
        count -= static_cast<int>(done);
    }
    return 0;
}

namespace {

int move_to(int handle, off_t offset, int whence) {
    off_t moved;
    do {
        moved = ::lseek(handle, offset, whence);
    } while (moved < 0 && errno == EINTR);
    return moved < 0 ? -1 : 0;
}

}  // namespace

int os_file_seek(int handle, long offset) { return move_to(handle, offset, SEEK_SET); }

int os_file_step_back(int handle, int count) { return move_to(handle, -count, SEEK_CUR); }

long os_file_seek_end(int handle) {
    off_t moved;
    do {
        moved = ::lseek(handle, 0, SEEK_END);
    } while (moved < 0 && errno == EINTR);
    return moved < 0 ? -1 : static_cast<long>(moved);
}

int os_file_sync(int handle) {
    int status;
    do {
        status = ::fsync(handle);
    } while (status != 0 && errno == EINTR);
    return status == 0 ? 0 : -1;
}

namespace {

int lock_as(int handle, int operation) {
    int status;
    do {
        status = ::flock(handle, operation);
    } while (status != 0 && errno == EINTR);
    if (status != 0) last_failure = errno;
    return status == 0 ? 0 : -1;
}

}  // namespace

int os_file_lock(int handle) { return lock_as(handle, LOCK_EX); }

int os_file_lock_shared(int handle) { return lock_as(handle, LOCK_SH); }

// Linux releases the descriptor even when close reports EINTR, so it is not
// closed again; what was written has been synced before any close.
int os_file_close(int handle) { return ::close(handle) == 0 || errno == EINTR ? 0 : -1; }

// The name goes first, so the lock is held until the file is gone.
void os_file_discard(int handle, const char* path) {
    ::unlink(path);
    ::close(handle);
}

int os_file_rename(const char* from, const char* to) { return ::rename(from, to) == 0 ? 0 : -1; }

bool os_file_is_device(int handle) {
    struct stat info {};
    return !(::fstat(handle, &info) == 0 && S_ISREG(info.st_mode));
}

bool os_device_whole_lines() { return true; }

bool os_standard_crlf() { return false; }

/* Past the file size limit a write fails with EFBIG instead of ending the
   process; where the signal cannot be ignored, it ends it as before. */
void os_start() { static_cast<void>(std::signal(SIGXFSZ, SIG_IGN)); }

void os_exit(int code) { ::_exit(code); }
