#include "runtime/stream.h"

#include "runtime/os_file.h"
#include "runtime/same_text.h"

namespace {

constexpr int CTRL_Z = 26;

// Output and read-ahead share one buffer: pending output is written out
// before a read, and read-ahead is given back before a write. A closed slot
// is all zeros, so the table needs no start-up code nor space in the program.
// Whether a standard stream is a device is asked at its first use, so a run
// that prints nothing asks nothing.
struct stream_slot {
    bool in_use = false;
    int handle = 0;
    bool readable = false;
    bool writable = false;
    bool failed = false;         /* a write, flush, sync or close went wrong */
    bool unsynced = false;       /* written to (or created) since its last sync that succeeded */
    bool adrift = false;         /* the position is not known: nothing is written until a seek succeeds */
    bool read_failed = false;
    bool at_end = false;
    bool has_pushed = false;
    unsigned char pushed = 0;    /* the one character pushed back */
    int capacity = 0;            /* 1 for a device written a byte at a time or a stream without a
                                    shared buffer, else STREAM_FILE_BUFFER; 0 for a standard stream
                                    not yet used */
    bool whole_lines = false;    /* a device written a line at a time: out at each LF */
    bool lf_only = false;        /* a standard stream of a platform whose text mode ends lines in LF */
    bool raw_input = false;      /* read as the bytes stand: none dropped or cut, Ctrl-Z no end */
    char* buffer = nullptr;      /* a shared buffer, or own_byte */
    char own_byte = 0;
    int out_used = 0;
    int in_used = 0;
    int in_next = 0;
    const char* path = nullptr;  /* the caller's, which lasts the run */
};

}  // namespace

struct stream {
    stream_slot slot;
};

namespace {

stream streams[STREAM_MAX];
char shared_buffers[STREAM_BUFFERS][STREAM_FILE_BUFFER];
bool buffer_taken[STREAM_BUFFERS];
bool standard_ready = false;

// Gives the slot a shared buffer when it wants one and one is free, and
// sets its capacity to what it got.
void take_buffer(stream_slot& slot, bool wants_block) {
    slot.buffer = &slot.own_byte;
    slot.capacity = 1;
    if (!wants_block) return;
    for (int index = 0; index < STREAM_BUFFERS; ++index) {
        if (buffer_taken[index]) continue;
        buffer_taken[index] = true;
        slot.buffer = shared_buffers[index];
        slot.capacity = STREAM_FILE_BUFFER;
        return;
    }
}

// Closes the slot: its shared buffer, if any, is free again.
void clear_slot(stream_slot& slot) {
    for (int index = 0; index < STREAM_BUFFERS; ++index) {
        if (slot.buffer == shared_buffers[index]) buffer_taken[index] = false;
    }
    slot = stream_slot{};
}

void prepare_standard() {
    if (standard_ready) return;
    standard_ready = true;
    const int handles[3] = {OS_STDIN, OS_STDOUT, OS_STDERR};
    for (int index = 0; index < 3; ++index) {
        stream_slot& slot = streams[index].slot;
        slot.in_use = true;
        slot.handle = handles[index];
        slot.readable = index == 0;
        slot.writable = index != 0;
        slot.lf_only = !os_standard_crlf();
    }
}

bool is_standard(const stream* file) { return file - streams < 3; }

void settle_kind(stream_slot& slot) {
    if (slot.capacity != 0) return;
    bool device = os_file_is_device(slot.handle);
    slot.whole_lines = device && slot.writable && os_device_whole_lines();
    take_buffer(slot, !device || slot.whole_lines);
}

int flush_slot(stream_slot& slot) {
    if (slot.out_used == 0) return slot.failed ? -1 : 0;
    if (slot.adrift) {
        slot.out_used = 0;
        slot.failed = true;
        return -1;
    }
    int status = os_file_write(slot.handle, slot.buffer, slot.out_used);
    slot.out_used = 0;
    slot.unsynced = true;
    if (status != 0) slot.failed = true;
    return status;
}

int put_byte(stream_slot& slot, char byte) {
    slot.buffer[slot.out_used++] = byte;
    if (slot.out_used >= slot.capacity || (slot.whole_lines && byte == '\n')) return flush_slot(slot);
    return 0;
}

// A line held for a device goes out before anything is written to, or read
// from, another standard stream: the bytes on a terminal come in the order a
// byte at a time would give them, and a prompt is seen before its answer is
// read.
void release_held_lines(const stream_slot& except) {
    for (int index = 1; index < 3; ++index) {
        stream_slot& slot = streams[index].slot;
        if (&slot != &except && slot.whole_lines && slot.out_used != 0) flush_slot(slot);
    }
}

int get_byte(stream_slot& slot) {
    if (slot.in_next >= slot.in_used) {
        int got = os_file_read(slot.handle, slot.buffer, slot.capacity);
        if (got < 0) slot.read_failed = true;
        if (got <= 0) return -1;
        slot.in_used = got;
        slot.in_next = 0;
    }
    return static_cast<unsigned char>(slot.buffer[slot.in_next++]);
}

// Input already buffered is ahead of the handle's position; a write or a
// seek must start from the position the reader has reached. A position that
// cannot be restored would put the next write in the wrong place, so it counts
// as a failed write, and nothing is written until a seek succeeds.
void drop_read_ahead(stream_slot& slot) {
    int ahead = slot.in_used - slot.in_next;
    if (ahead > 0 && os_file_step_back(slot.handle, ahead) != 0) slot.failed = slot.adrift = true;
    slot.in_used = 0;
    slot.in_next = 0;
}

// Before a move: pending output written out, read-ahead and a pushed-back
// character forgotten. Returns the flush's status.
int leave_position(stream_slot& slot) {
    int status = flush_slot(slot);
    slot.in_used = 0;
    slot.in_next = 0;
    slot.has_pushed = false;
    slot.at_end = false;
    return status;
}

}  // namespace

stream* const std_in = &streams[0];
stream* const std_out = &streams[1];
stream* const std_err = &streams[2];

stream* stream_open(const char* path, const char* mode) {
    prepare_standard();
    os_open_mode open_mode;
    bool readable = false;
    bool writable = false;
    bool raw_input = false;
    if (same_text(mode, "r")) {
        open_mode = OS_OPEN_READ;
        readable = true;
    } else if (same_text(mode, "r+")) {
        open_mode = OS_OPEN_UPDATE;
        readable = writable = true;
    } else if (same_text(mode, "r+b")) {
        open_mode = OS_OPEN_UPDATE;
        readable = writable = raw_input = true;
    } else if (same_text(mode, "rb")) {
        open_mode = OS_OPEN_READ;
        readable = raw_input = true;
    } else if (same_text(mode, "w")) {
        open_mode = OS_OPEN_REPLACE;
        writable = true;
    } else if (same_text(mode, "wx")) {
        open_mode = OS_OPEN_CREATE_NEW;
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

    int handle = os_file_open(path, open_mode);
    if (handle < 0) return nullptr;

    stream_slot& slot = free_stream->slot;
    clear_slot(slot);
    slot.in_use = true;
    slot.handle = handle;
    slot.readable = readable;
    slot.writable = writable;
    slot.raw_input = raw_input;
    slot.unsynced = writable;
    take_buffer(slot, true);
    slot.path = path;
    return free_stream;
}

int stream_lock(stream* file) { return os_file_lock(file->slot.handle); }

int stream_lock_shared(stream* file) { return os_file_lock_shared(file->slot.handle); }

int stream_put(stream* file, int ch) {
    prepare_standard();
    stream_slot& slot = file->slot;
    if (!slot.writable) return -1;
    settle_kind(slot);
    if (is_standard(file)) release_held_lines(slot);
    if (slot.in_used != 0) drop_read_ahead(slot);
    slot.has_pushed = false;
    unsigned char byte = static_cast<unsigned char>(ch);
    if (byte == '\n' && !slot.lf_only && put_byte(slot, '\r') != 0) return -1;
    if (put_byte(slot, static_cast<char>(byte)) != 0) return -1;
    return byte;
}

int stream_get(stream* file) {
    prepare_standard();
    stream_slot& slot = file->slot;
    if (!slot.readable) return -1;
    if (slot.has_pushed) {
        slot.has_pushed = false;
        return slot.pushed;
    }
    if (slot.at_end) return -1;
    settle_kind(slot);
    if (is_standard(file)) release_held_lines(slot);
    if (slot.out_used != 0 && flush_slot(slot) != 0) return -1;
    for (;;) {
        int byte = get_byte(slot);
        if (byte < 0) {
            slot.at_end = true;
            return -1;
        }
        if (slot.raw_input) return byte;
        byte &= 0x7F;
        if (byte == '\r' || byte == 0) continue;
        if (byte == CTRL_Z) {
            slot.at_end = true;
            return -1;
        }
        return byte;
    }
}

int stream_lend(stream* file, const unsigned char** bytes) {
    stream_slot& slot = file->slot;
    if (!slot.readable || slot.has_pushed || slot.at_end || slot.out_used != 0 || is_standard(file)) return 0;
    const unsigned char* first = reinterpret_cast<const unsigned char*>(slot.buffer) + slot.in_next;
    int most = slot.in_used - slot.in_next;
    if (most > STREAM_LOAN_MOST) most = STREAM_LOAN_MOST;
    int count = 0;
    while (count < most) {
        unsigned char byte = first[count];
        if (!slot.raw_input && (byte >= 0x80 || byte == '\r' || byte == 0 || byte == CTRL_Z)) break;
        ++count;
    }
    *bytes = first;
    return count;
}

void stream_take(stream* file, int count) { file->slot.in_next += count; }

int stream_unget(stream* file, int ch) {
    stream_slot& slot = file->slot;
    if (ch < 0 || slot.has_pushed) return -1;
    slot.has_pushed = true;
    slot.pushed = static_cast<unsigned char>(ch);
    return slot.pushed;
}

int stream_eof(stream* file) {
    return file->slot.at_end && !file->slot.has_pushed ? 1 : 0;
}

// The move is made even when the pending output could not be written, so that
// what follows never lands after the text that was meant to be replaced; a
// move that fails leaves the position unknown, and what follows is not written
// at all.
int stream_seek(stream* file, long offset) {
    stream_slot& slot = file->slot;
    int status = leave_position(slot);
    if (os_file_seek(slot.handle, offset) != 0) {
        if (slot.writable) slot.failed = slot.adrift = true;
        return -1;
    }
    slot.adrift = false;
    return status;
}

long stream_seek_end(stream* file) {
    stream_slot& slot = file->slot;
    int status = leave_position(slot);
    long length = os_file_seek_end(slot.handle);
    if (length < 0) {
        if (slot.writable) slot.failed = slot.adrift = true;
        return -1;
    }
    slot.adrift = false;
    return status == 0 ? length : -1;
}

int stream_read_failed(stream* file) { return file->slot.read_failed ? 1 : 0; }

void stream_forget_failure(stream* file) { file->slot.failed = false; }

int stream_flush(stream* file) {
    return flush_slot(file->slot);
}

int stream_sync(stream* file) {
    stream_slot& slot = file->slot;
    int status = flush_slot(slot);
    if (slot.writable) {
        if (os_file_sync(slot.handle) == 0) {
            slot.unsynced = false;
        } else {
            slot.failed = true;
            status = -1;
        }
    }
    return slot.failed ? -1 : status;
}

void stream_discard(stream* file) {
    stream_slot& slot = file->slot;
    os_file_discard(slot.handle, slot.path);
    clear_slot(slot);
}

int stream_close(stream* file) {
    stream_slot& slot = file->slot;
    bool ok = flush_slot(slot) == 0 && !slot.failed;
    if (slot.unsynced && os_file_sync(slot.handle) != 0) ok = false;
    if (os_file_close(slot.handle) != 0) ok = false;
    clear_slot(slot);
    return ok ? 0 : -1;
}

int stream_rename(const char* from, const char* to) { return os_file_rename(from, to); }

int close_file_streams(const char** failed_path) {
    int status = 0;
    for (int index = 3; index < STREAM_MAX; ++index) {
        stream_slot& slot = streams[index].slot;
        if (!slot.in_use) continue;
        bool ok = flush_slot(slot) == 0 && !slot.failed;
        // A file synced since its last write has nothing more to make durable.
        if (slot.unsynced && os_file_sync(slot.handle) != 0) ok = false;
        if (os_file_close(slot.handle) != 0) ok = false;
        if (!ok && status == 0) {
            status = -1;
            if (failed_path != nullptr) *failed_path = slot.path;
        }
        clear_slot(slot);
    }
    return status;
}

void runtime_start() {
    prepare_standard();
    os_start();
}

void process_exit(int code) {
    prepare_standard();
    flush_slot(streams[1].slot);
    flush_slot(streams[2].slot);
    os_exit(code);
}
