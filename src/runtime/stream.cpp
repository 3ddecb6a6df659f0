#include "runtime/stream.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int CTRL_Z = 26;

struct stream_slot {
    bool in_use = false;
    int fd = -1;
    bool readable = false;
    bool writable = false;
    bool failed = false;         /* a write, flush, sync or close went wrong */
    bool at_end = false;
    int pushed = -1;             /* the one character pushed back, or -1 */
    int capacity = 1;            /* 1 for a device, STREAM_FILE_BUFFER for a file */
    char out[STREAM_FILE_BUFFER];
    int out_used = 0;
    char in[STREAM_FILE_BUFFER];
    int in_used = 0;
    int in_next = 0;
    std::string path;
};

}  // namespace

struct stream {
    stream_slot slot;
};

namespace {

stream streams[STREAM_MAX];
bool standard_ready = false;

int write_all(int fd, const char* bytes, int count) {
    while (count > 0) {
        ssize_t done = ::write(fd, bytes, static_cast<size_t>(count));
        if (done < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        bytes += done;
        count -= static_cast<int>(done);
    }
    return 0;
}

int capacity_for(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) return STREAM_FILE_BUFFER;
    return 1;
}

void prepare_standard() {
    if (standard_ready) return;
    standard_ready = true;
    const int fds[3] = {0, 1, 2};
    for (int index = 0; index < 3; ++index) {
        stream_slot& slot = streams[index].slot;
        slot.in_use = true;
        slot.fd = fds[index];
        slot.readable = index == 0;
        slot.writable = index != 0;
        slot.capacity = capacity_for(fds[index]);
    }
}

int flush_slot(stream_slot& slot) {
    if (slot.out_used == 0) return slot.failed ? -1 : 0;
    int status = write_all(slot.fd, slot.out, slot.out_used);
    slot.out_used = 0;
    if (status != 0) slot.failed = true;
    return status;
}

int put_byte(stream_slot& slot, char byte) {
    slot.out[slot.out_used++] = byte;
    if (slot.out_used >= slot.capacity) return flush_slot(slot);
    return 0;
}

int get_byte(stream_slot& slot) {
    if (slot.in_next >= slot.in_used) {
        int want = slot.capacity;
        ssize_t got;
        do {
            got = ::read(slot.fd, slot.in, static_cast<size_t>(want));
        } while (got < 0 && errno == EINTR);
        if (got <= 0) return -1;
        slot.in_used = static_cast<int>(got);
        slot.in_next = 0;
    }
    return static_cast<unsigned char>(slot.in[slot.in_next++]);
}

// Input already buffered is ahead of the descriptor's position; a write or a
// seek must start from the position the reader has reached. A position that
// cannot be restored would put the next write in the wrong place, so it counts
// as a failed write.
void drop_read_ahead(stream_slot& slot) {
    int ahead = slot.in_used - slot.in_next;
    if (ahead > 0 && ::lseek(slot.fd, -ahead, SEEK_CUR) < 0) slot.failed = true;
    slot.in_used = 0;
    slot.in_next = 0;
}

}  // namespace

stream* const std_in = &streams[0];
stream* const std_out = &streams[1];
stream* const std_err = &streams[2];

stream* stream_open(const char* path, const char* mode) {
    prepare_standard();
    int flags;
    bool readable = false;
    bool writable = false;
    if (std::strcmp(mode, "r") == 0) {
        flags = O_RDONLY;
        readable = true;
    } else if (std::strcmp(mode, "r+") == 0) {
        flags = O_RDWR;
        readable = writable = true;
    } else if (std::strcmp(mode, "w") == 0) {
        flags = O_WRONLY | O_CREAT | O_TRUNC;
        writable = true;
    } else if (std::strcmp(mode, "wx") == 0) {
        flags = O_WRONLY | O_CREAT | O_EXCL;
        writable = true;
    } else {
        return nullptr;
    }
    stream* free_stream = nullptr;
    for (stream& candidate : streams) {
        if (!candidate.slot.in_use) {
            free_stream = &candidate;
            break;
        }
    }
    if (free_stream == nullptr) return nullptr;

    // O_NONBLOCK so that a FIFO or a device cannot hold the open; it is
    // cleared again once the file is known to be regular.
    int fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat info {};
    bool usable = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // Without any write permission bit a file is read-only for root as well.
    if (usable && writable && (flags & O_CREAT) == 0 && (info.st_mode & 0222) == 0) usable = false;
    if (!usable) {
        // A file this open created is not left behind.
        if ((flags & O_EXCL) != 0) ::unlink(path);
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    stream_slot& slot = free_stream->slot;
    slot = stream_slot{};
    slot.in_use = true;
    slot.fd = fd;
    slot.readable = readable;
    slot.writable = writable;
    slot.capacity = STREAM_FILE_BUFFER;
    slot.path = path;
    return free_stream;
}

int stream_lock(stream* file) {
    int status;
    do {
        status = ::flock(file->slot.fd, LOCK_EX);
    } while (status != 0 && errno == EINTR);
    return status == 0 ? 0 : -1;
}

int stream_put(stream* file, int ch) {
    prepare_standard();
    stream_slot& slot = file->slot;
    if (!slot.writable) return -1;
    if (slot.in_used != 0) drop_read_ahead(slot);
    slot.pushed = -1;
    unsigned char byte = static_cast<unsigned char>(ch);
    if (byte == '\n' && put_byte(slot, '\r') != 0) return -1;
    if (put_byte(slot, static_cast<char>(byte)) != 0) return -1;
    return byte;
}

int stream_get(stream* file) {
    prepare_standard();
    stream_slot& slot = file->slot;
    if (!slot.readable) return -1;
    if (slot.pushed >= 0) {
        int ch = slot.pushed;
        slot.pushed = -1;
        return ch;
    }
    if (slot.at_end) return -1;
    if (slot.out_used != 0 && flush_slot(slot) != 0) return -1;
    for (;;) {
        int byte = get_byte(slot);
        if (byte < 0) {
            slot.at_end = true;
            return -1;
        }
        byte &= 0x7F;
        if (byte == '\r' || byte == 0) continue;
        if (byte == CTRL_Z) {
            slot.at_end = true;
            return -1;
        }
        return byte;
    }
}

int stream_unget(stream* file, int ch) {
    stream_slot& slot = file->slot;
    if (ch < 0 || slot.pushed >= 0) return -1;
    slot.pushed = ch & 0xFF;
    return slot.pushed;
}

int stream_eof(stream* file) {
    return file->slot.at_end && file->slot.pushed < 0 ? 1 : 0;
}

// The move is made even when the pending output could not be written, so that
// what follows never lands after the text that was meant to be replaced.
int stream_seek(stream* file, long offset) {
    stream_slot& slot = file->slot;
    int status = flush_slot(slot);
    slot.in_used = 0;
    slot.in_next = 0;
    slot.pushed = -1;
    slot.at_end = false;
    if (::lseek(slot.fd, offset, SEEK_SET) < 0) {
        if (slot.writable) slot.failed = true;
        status = -1;
    }
    return status;
}

int stream_flush(stream* file) {
    return flush_slot(file->slot);
}

int stream_sync(stream* file) {
    stream_slot& slot = file->slot;
    int status = flush_slot(slot);
    if (slot.writable && ::fsync(slot.fd) != 0) {
        slot.failed = true;
        status = -1;
    }
    return slot.failed ? -1 : status;
}

void stream_discard(stream* file) {
    stream_slot& slot = file->slot;
    ::unlink(slot.path.c_str());
    ::close(slot.fd);
    slot = stream_slot{};
}

int close_file_streams(const char** failed_path) {
    static std::string failed;
    int status = 0;
    for (int index = 3; index < STREAM_MAX; ++index) {
        stream_slot& slot = streams[index].slot;
        if (!slot.in_use) continue;
        bool ok = flush_slot(slot) == 0 && !slot.failed;
        if (slot.writable && ::fsync(slot.fd) != 0) ok = false;
        if (::close(slot.fd) != 0) ok = false;
        if (!ok && status == 0) {
            status = -1;
            failed = slot.path;
            if (failed_path != nullptr) *failed_path = failed.c_str();
        }
        slot = stream_slot{};
    }
    return status;
}

void runtime_start() {
    prepare_standard();
    /* Past the file size limit a write fails with EFBIG instead of ending
       the process; where the signal cannot be ignored, it ends it as before. */
    static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
}

void process_exit(int code) {
    prepare_standard();
    flush_slot(streams[1].slot);
    flush_slot(streams[2].slot);
    ::_exit(code);
}
