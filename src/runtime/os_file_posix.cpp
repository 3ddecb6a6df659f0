#include "runtime/os_file.h"

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // O_NONBLOCK so that a FIFO or a device cannot hold the open; it is
    // cleared again once the file is known to be regular.
    int fd;
    do {
        fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat info {};
    bool usable = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // Without any write permission bit a file is read-only for root as well.
    if (usable && writable && (flags & O_CREAT) == 0 && (info.st_mode & 0222) == 0) usable = false;
    if (!usable) {
        // A file this open created is not left behind.
        if ((flags & O_EXCL) != 0) ::unlink(path);
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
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

bool os_standard_crlf() { return false; }

// A write past the file-size limit fails instead of ending the process.
/* Past the file size limit a write fails with EFBIG instead of ending the
   process; where the signal cannot be ignored, it ends it as before. */
void os_start() { static_cast<void>(std::signal(SIGXFSZ, SIG_IGN)); }

void os_exit(int code) { ::_exit(code); }
