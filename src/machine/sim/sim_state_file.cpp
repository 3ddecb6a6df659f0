#include "machine/sim/sim_state_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Calls sync (fsync, or fdatasync) until it is not interrupted.
int synced_by(int (*sync)(int), int fd) {
    int status;
    do {
        status = sync(fd);
    } while (status != 0 && errno == EINTR);
    return status;
}

int sync_file(int fd) { return synced_by(::fsync, fd); }

// A slot overwritten in place changes no metadata that reading it back
// needs, but for the file's length when slot 1 is first written, which
// fdatasync keeps too.
int sync_data(int fd) { return synced_by(::fdatasync, fd); }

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

bool write_all_at(int fd, const char* bytes, std::size_t size, std::int64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        off_t at = static_cast<off_t>(offset) + static_cast<off_t>(done);
        ssize_t written = ::pwrite(fd, bytes + done, size - done, at);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = EIO;
            return false;
        }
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

// Creates the new file next to path that a whole state file is written to;
// gives its name and its descriptor.
bool create_new_file(const char* path, std::string* new_path, int* fd, std::string* reason) {
    *new_path = std::string(path) + ".new." + std::to_string(::getpid());
    *fd = open_file(new_path->c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC);
    if (*fd < 0) {
        *reason = os_reason("cannot create state file");
        return false;
    }
    return true;
}

bool write_and_sync(int fd, const std::string& text, std::string* reason) {
    if (write_all(fd, text) && sync_file(fd) == 0) return true;
    *reason = os_reason("cannot write state file");
    return false;
}

// Writes a whole state file next to path and syncs it; gives its name.
bool write_new_file(const char* path, const std::string& text, std::string* new_path, std::string* reason) {
    int fd = -1;
    if (!create_new_file(path, new_path, &fd, reason)) return false;
    bool written = write_and_sync(fd, text, reason);
    if (close_file(fd) != 0 && written) {
        written = false;
        *reason = os_reason("cannot write state file");
    }
    if (!written) ::unlink(new_path->c_str());
    return written;
}

// A user that may read the state but not write it still shows it; its saves
// replace the file, as a rename needs only the directory's permission. The
// permission is asked first, so that the state is opened once: a failure to
// open it is the run's failure, not a cue to try otherwise. A directory,
// which nobody opens for writing, is opened to be refused as no regular file.
int open_state(const char* path, bool* writable) {
    *writable = ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0;
    // Without blocking: a FIFO put in the state's place must not hang the run.
    int fd = open_file(path, (*writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == EISDIR) {
        *writable = false;
        fd = open_file(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    }
    return fd;
}

// The state in the other slot of the file held, synced before it counts as
// saved. When that fails the slot's line is overwritten, so that neither
// this user nor a later one takes the slot if its bytes reach the disk after
// all (a failed sync may leave them in the page cache, marked clean).
bool save_in_place(int fd, const std::string& bytes, std::int64_t offset, std::string* reason) {
    if (write_all_at(fd, bytes.data(), bytes.size(), offset) && sync_data(fd) == 0) return true;
    *reason = os_reason("cannot write state file");
    const std::string blank(bytes.find('\n') + 1, ' ');
    if (write_all_at(fd, blank.data(), blank.size(), offset)) static_cast<void>(sync_data(fd));
    return false;
}

// Replaces the file at path with a whole new one holding the state in slot
// 0, locked before it takes path's name.
bool replace_file(const char* path, const sim_state* state, sim_held_file* held, int* replaced_fd,
                  std::string* reason) {
    sim_slot_place place = {};
    std::string text = sim_slots_new_file(state, held->place.sequence + 1, &place);
    std::string new_path;
    int fd = -1;
    if (!create_new_file(path, &new_path, &fd, reason)) return false;
    // Nobody else knows the new file yet, so its lock is free.
    bool ready = true;
    if (lock_file(fd, LOCK_EX | LOCK_NB) != 0) {
        *reason = os_reason("cannot lock state file");
        ready = false;
    }
    ready = ready && write_and_sync(fd, text, reason);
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
    *replaced_fd = held->fd;
    held->fd = fd;
    held->writable = true;
    held->size = static_cast<std::int64_t>(text.size());
    held->place = place;
    return sync_directory_of(path, reason);
}

}  // namespace

bool sim_lock_and_read(const char* path, sim_held_file* held, sim_state* state, std::string* reason) {
    while (true) {
        bool writable = false;
        int fd = open_state(path, &writable);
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
        // The user before may have renamed a new state over the one locked here.
        struct stat current = {};
        if (::stat(path, &current) != 0 || current.st_ino != opened.st_ino || current.st_dev != opened.st_dev) {
            ::close(fd);
            continue;
        }
        std::string image;
        if (!read_all(fd, &image)) {
            *reason = os_reason("cannot read state file");
            ::close(fd);
            return false;
        }
        sim_slot_place place = {};
        if (!sim_slots_parse(image, state, &place, reason)) {
            ::close(fd);
            return false;
        }
        *held = {fd, writable, static_cast<std::int64_t>(image.size()), place};
        return true;
    }
}

void sim_unlock(sim_held_file* held) {
    if (held->fd >= 0) ::close(held->fd);
    held->fd = -1;
}

void sim_unlock_replaced(int replaced_fd) {
    if (replaced_fd >= 0) ::close(replaced_fd);
}

bool sim_save(const char* path, const sim_state* state, sim_held_file* held, int* replaced_fd, std::string* reason) {
    *replaced_fd = -1;
    std::string bytes;
    std::int64_t offset = 0;
    if (!held->writable || !sim_slots_next(state, &held->place, held->size, &bytes, &offset)) {
        return replace_file(path, state, held, replaced_fd, reason);
    }
    if (!save_in_place(held->fd, bytes, offset, reason)) return false;
    if (offset + static_cast<std::int64_t>(bytes.size()) > held->size) {
        held->size = offset + static_cast<std::int64_t>(bytes.size());
    }
    held->place.newest = 1 - held->place.newest;
    ++held->place.sequence;
    return true;
}

bool sim_create(const char* path, const sim_state* state, std::string* reason) {
    sim_slot_place place = {};
    std::string new_path;
    if (!write_new_file(path, sim_slots_new_file(state, 1, &place), &new_path, reason)) return false;
    // link() refuses an existing path, so a PC is never made over another.
    bool made = ::link(new_path.c_str(), path) == 0;
    if (!made) *reason = errno == EEXIST ? "already exists" : os_reason("cannot create state file");
    ::unlink(new_path.c_str());
    std::string ignored;
    if (made) sync_directory_of(path, &ignored);
    return made;
}
