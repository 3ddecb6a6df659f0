#include "machine/sim/sim_state_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/sim/sim_state_text.h"

namespace {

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

int lock_file(int fd, int operation) {
    int status;
    do {
        status = ::flock(fd, operation);
    } while (status != 0 && errno == EINTR);
    return status;
}

int rename_file(const char* from, const char* to) {
    int status;
    do {
        status = ::rename(from, to);
    } while (status != 0 && errno == EINTR);
    return status;
}

// Linux releases the descriptor even when close reports EINTR.
int close_file(int fd) { return ::close(fd) == 0 || errno == EINTR ? 0 : -1; }

bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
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

// Makes a rename in the directory of path last across a power cut.
bool sync_directory_of(const char* path, std::string* reason) {
    std::string directory = path;
    std::size_t slash = directory.rfind('/');
    directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : directory.substr(0, slash));
    int fd = open_file(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *reason = os_reason("cannot open state directory");
        return false;
    }
    bool synced = sync_file(fd) == 0;
    if (!synced) *reason = os_reason("cannot sync state directory");
    ::close(fd);
    return synced;
}

// Creates the new file next to path that a state is written to; gives its
// name and its descriptor.
bool create_new_file(const char* path, std::string* new_path, int* fd, std::string* reason) {
    *new_path = std::string(path) + ".new." + std::to_string(::getpid());
    *fd = open_file(new_path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
    if (*fd < 0) {
        *reason = os_reason("cannot create state file");
        return false;
    }
    return true;
}

bool write_and_sync(int fd, const sim_state* state, std::string* reason) {
    if (write_all(fd, sim_state_text(state)) && sync_file(fd) == 0) return true;
    *reason = os_reason("cannot write state file");
    return false;
}

// Writes the state to a new file next to path and syncs it; gives its name.
bool write_new_file(const char* path, const sim_state* state, std::string* new_path, std::string* reason) {
    int fd = -1;
    if (!create_new_file(path, new_path, &fd, reason)) return false;
    bool written = write_and_sync(fd, state, reason);
    if (close_file(fd) != 0 && written) {
        written = false;
        *reason = os_reason("cannot write state file");
    }
    if (!written) ::unlink(new_path->c_str());
    return written;
}

}  // namespace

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
        if (lock_file(fd, LOCK_EX) != 0) {
            *reason = os_reason("cannot lock state file");
            ::close(fd);
            return false;
        }
        // The run before may have renamed a new state over the one locked here.
        struct stat current = {};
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

bool sim_write(const char* path, const sim_state* state, std::string* reason) {
    std::string new_path;
    if (!write_new_file(path, state, &new_path, reason)) return false;
    if (rename_file(new_path.c_str(), path) != 0) {
        *reason = os_reason("cannot replace state file");
        ::unlink(new_path.c_str());
        return false;
    }
    std::string ignored;
    sync_directory_of(path, &ignored);
    return true;
}

bool sim_save(const char* path, const sim_state* state, int* lock_fd, int* replaced_fd, std::string* reason) {
    *replaced_fd = -1;
    std::string new_path;
    int fd = -1;
    if (!create_new_file(path, &new_path, &fd, reason)) return false;
    // Nobody else knows the new file yet, so its lock is free; it is taken
    // before the file takes the state's name, so that no waiter finds it
    // unlocked.
    bool ready = true;
    if (lock_file(fd, LOCK_EX | LOCK_NB) != 0) {
        *reason = os_reason("cannot lock state file");
        ready = false;
    }
    ready = ready && write_and_sync(fd, state, reason);
    if (ready && rename_file(new_path.c_str(), path) != 0) {
        *reason = os_reason("cannot replace state file");
        ready = false;
    }
    if (!ready) {
        ::unlink(new_path.c_str());
        ::close(fd);
        return false;
    }
    // PATH is now the new file: its lock is the one that keeps the others
    // waiting, whatever the directory's sync gives.
    *replaced_fd = *lock_fd;
    *lock_fd = fd;
    return sync_directory_of(path, reason);
}

bool sim_create(const char* path, const sim_state* state, std::string* reason) {
    std::string new_path;
    if (!write_new_file(path, state, &new_path, reason)) return false;
    // link() refuses an existing path, so a PC is never made over another.
    bool made = ::link(new_path.c_str(), path) == 0;
    if (!made) *reason = errno == EEXIST ? "already exists" : os_reason("cannot create state file");
    ::unlink(new_path.c_str());
    std::string ignored;
    if (made) sync_directory_of(path, &ignored);
    return made;
}
