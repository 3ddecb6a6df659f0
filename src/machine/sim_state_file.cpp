/*
 * Loads a state under an exclusive lock and stores one by way of a temporary file beside the
 * target. A run that changes the state calls sim_lock_and_read, then sim_write while the
 * descriptor is still open, then sim_unlock; sim_create takes no lock, since link settles which of
 * two creators wins. Both writers go through write_new_file, so path comes to name only text that
 * was written whole and synced. System failures are told through errno, which has to be read or
 * saved before another call can change it.
 */
#include "machine/sim_state_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/sim_state_text.h"

namespace {

// Reads errno when called, so it must come before any close or unlink that clean-up needs. A
// missing file gives "cannot open state file: No such file or directory".
std::string os_reason(const char* doing) {
    return std::string(doing) + ": " + std::strerror(errno);
}

// A call that a signal interrupts before it has done anything is made again.
int open_file(const char* path, int flags) {
    int fd;
    do {
        fd = ::open(path, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int sync_file(int fd) {
    int status;
    do {
        status = ::fsync(fd);
    } while (status != 0 && errno == EINTR);
    return status;
}

// Linux releases the descriptor even when close reports EINTR.
int close_file(int fd) { return ::close(fd) == 0 || errno == EINTR ? 0 : -1; }

bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // The system may accept only part of the text: of 100000 bytes, if 65536 are taken, the
        // next pass offers the other 34464.
        ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        // Zero counts as failure too, or the loop could spin without progress.
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

bool read_all(int fd, std::string* text) {
    char buffer[65536];
    text->clear();
    while (true) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        text->append(buffer, static_cast<std::size_t>(got));
    }
}

// A replaced or new state is on the disk only once its directory is.
bool sync_directory_of(const char* path) {
    std::string directory = path;
    std::size_t slash = directory.rfind('/');
    // "pc/state" gives "pc", "/state" gives "/", and a bare "state" gives ".".
    directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : directory.substr(0, slash));
    int fd = open_file(directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    bool synced = sync_file(fd) == 0;
    // The close below may change errno, which sim_write turns into its reason after this returns.
    int saved = errno;
    ::close(fd);
    errno = saved;
    return synced;
}

// Writes the state to a new file next to path and syncs it; gives its name.
bool write_new_file(const char* path, const sim_state* state, std::string* new_path, std::string* reason) {
    *new_path = std::string(path) + ".new." + std::to_string(::getpid());
    // O_TRUNC empties a file left behind by an earlier process that had the same number.
    int fd = open_file(new_path->c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0) {
        *reason = os_reason("cannot create state file");
        return false;
    }
    bool written = write_all(fd, sim_state_text(state)) && sync_file(fd) == 0;
    int saved = errno;
    // The descriptor is closed whether or not the write succeeded, but a close error counts only
    // when nothing failed before it, so the reason names the first failure.
    if (close_file(fd) != 0 && written) {
        written = false;
        saved = errno;
    }
    if (!written) {
        errno = saved;
        *reason = os_reason("cannot write state file");
        ::unlink(new_path->c_str());
        return false;
    }
    return true;
}

}  // namespace

// On success the caller owns *lock_fd; on failure it is left unset and no descriptor stays open.
bool sim_lock_and_read(const char* path, int* lock_fd, sim_state* state, std::string* reason) {
    while (true) {
        // Without blocking: a FIFO put in the state's place must not hang the run.
        int fd = open_file(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            *reason = os_reason("cannot open state file");
            return false;
        }
        struct stat opened = {};
        if (::fstat(fd, &opened) != 0) {
            *reason = os_reason("cannot examine state file");
            ::close(fd);
            return false;
        }
        if (!S_ISREG(opened.st_mode)) {
            *reason = "state file is not a regular file";
            ::close(fd);
            return false;
        }
        int locked = 0;
        do {
            // O_NONBLOCK has no effect on flock, so this still waits for the holder.
            locked = ::flock(fd, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            *reason = os_reason("cannot lock state file");
            ::close(fd);
            return false;
        }
        // The run before may have renamed a new state over the one locked here.
        struct stat current = {};
        // Inode numbers are unique only within one device, so both are compared. If path has
        // vanished, the retry ends at the failing open.
        if (::stat(path, &current) != 0 || current.st_ino != opened.st_ino || current.st_dev != opened.st_dev) {
            ::close(fd);
            continue;
        }
        std::string text;
        if (!read_all(fd, &text)) {
            *reason = os_reason("cannot read state file");
            ::close(fd);
            return false;
        }
        if (!sim_state_parse(text, state, reason)) {
            ::close(fd);
            return false;
        }
        *lock_fd = fd;
        return true;
    }
}

void sim_unlock(int lock_fd) {
    if (lock_fd >= 0) ::close(lock_fd);
}

// The rename puts a new inode at path while the caller's lock stays on the old one, so a run that
// opens path afterwards does not wait for this caller.
bool sim_write(const char* path, const sim_state* state, std::string* reason) {
    std::string new_path;
    if (!write_new_file(path, state, &new_path, reason)) return false;
    int renamed;
    do {
        renamed = ::rename(new_path.c_str(), path);
    } while (renamed != 0 && errno == EINTR);
    if (renamed != 0) {
        *reason = os_reason("cannot replace state file");
        ::unlink(new_path.c_str());
        return false;
    }
    // The rename has already happened here: false means that path names the new state but it may
    // not survive a power loss.
    if (!sync_directory_of(path)) {
        *reason = os_reason("cannot sync the state file's directory");
        return false;
    }
    return true;
}

bool sim_create(const char* path, const sim_state* state, std::string* reason) {
    std::string new_path;
    if (!write_new_file(path, state, &new_path, reason)) return false;
    // link() refuses an existing path, so a PC is never made over another.
    bool made = ::link(new_path.c_str(), path) == 0;
    // errno is read before the unlink below, which removes just the temporary name; after a
    // successful link the file lives on under path.
    if (!made) *reason = errno == EEXIST ? "already exists" : os_reason("cannot create state file");
    ::unlink(new_path.c_str());
    if (made) sync_directory_of(path);
    return made;
}
