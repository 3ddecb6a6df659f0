/*
 * Models the simulated PC's clocks, injected faults and request log, and keeps them as text in one
 * file. A clock's reading is computed on demand from its anchor, so no time passes inside the
 * state itself. A run calls sim_lock_and_read, changes the state, saves it with sim_write and then
 * calls sim_unlock; the lock has to span all of that or two runs could overwrite each other's
 * changes. New text is written and synced under a temporary name first, then put at path by rename
 * or link, so path does not show a half-written state.
 */
#include "machine/sim_state.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/sim_calendar.h"

namespace {

constexpr std::int64_t NS_PER_MS = 1000000;
constexpr std::int64_t UPPM_PER_UNIT = 1000000;  /* micro-ppm of drift per ns per ms */
constexpr const char* VERSION_LINE = "skewadj-sim state 1";
constexpr const char* VERSION_PREFIX = "skewadj-sim state ";

// Pairs a fault with its word on the fail line; the one table serves both directions of the
// lookup.
struct fault_name {
    sim_fault fault;
    const char* name;
};
// A fault left out of this table would be written as "none" and so be lost at the next read.
constexpr fault_name fault_names[] = {
    {SIM_FAIL_NONE, "none"},
    {SIM_FAIL_RTC_READ, "rtc-read"},
    {SIM_FAIL_RTC_SET, "rtc-set"},
    {SIM_FAIL_DOS_SET, "dos-set"},
};

// Rounds down also below zero, where plain division rounds toward zero: -1500000 / 1000000 gives
// -1 with a remainder, then -2. The value is 128 bits wide because milliseconds times drift can
// pass 64: 3 * 10^14 ms, near the calendar's whole span, times 23000000 is about 7 * 10^21.
std::int64_t floor_div_wide(__int128 value, std::int64_t divisor) {
    __int128 quotient = value / divisor;
    if (value % divisor != 0 && value < 0) --quotient;
    return static_cast<std::int64_t>(quotient);
}

// Reads errno, so call it straight after the failed call, before a close or unlink can change it.
std::string os_reason(const char* doing) {
    return std::string(doing) + ": " + std::strerror(errno);
}

// Splits a line at single blanks into its words.
std::vector<std::string> words_of(const std::string& line) {
    // Blanks are not merged: "a  b" gives "a", "" and "b", so a doubled blank makes a line invalid
    // in the checks that follow.
    std::vector<std::string> words;
    std::size_t start = 0;
    while (true) {
        std::size_t blank = line.find(' ', start);
        words.push_back(line.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos) break;
        start = blank + 1;
    }
    return words;
}

bool parse_integer(const std::string& text, std::int64_t* value) {
    std::size_t index = 0;
    bool negative = false;
    if (index < text.size() && text[index] == '-') {
        negative = true;
        ++index;
    }
    // Refuses an empty text or a lone '-', and more than 18 digits; below 10^18 the loop cannot
    // overflow.
    if (index == text.size() || text.size() - index > 18) return false;
    std::int64_t result = 0;
    for (; index < text.size(); ++index) {
        if (text[index] < '0' || text[index] > '9') return false;
        result = result * 10 + (text[index] - '0');
    }
    *value = negative ? -result : result;
    return true;
}

// Demands the exact number of digits, upper case only, so "1a" and "01A" both fail where two
// digits are asked for.
bool parse_hex(const std::string& text, std::size_t digits, std::uint32_t* value) {
    if (text.size() != digits) return false;
    std::uint32_t result = 0;
    for (char digit : text) {
        int nibble = -1;
        if (digit >= '0' && digit <= '9') nibble = digit - '0';
        if (digit >= 'A' && digit <= 'F') nibble = digit - 'A' + 10;
        if (nibble < 0) return false;
        result = result * 16 + static_cast<std::uint32_t>(nibble);
    }
    *value = result;
    return true;
}

// Accepts four fixed words, then an optional FAILED and an optional *N, in that order. entry may
// be partly filled when this fails; sim_state_parse then discards it with the rest.
bool parse_log_line(const std::string& line, sim_log_entry* entry) {
    std::vector<std::string> words = words_of(line);
    if (words.size() < 4 || words.size() > 6) return false;
    std::uint32_t interrupt_number = 0;
    std::uint32_t service = 0;
    std::uint32_t cx = 0;
    std::uint32_t dx = 0;
    if (!parse_hex(words[0], 2, &interrupt_number) || !parse_hex(words[1], 2, &service)) return false;
    if (words[2].compare(0, 3, "CX=") != 0 || !parse_hex(words[2].substr(3), 4, &cx)) return false;
    if (words[3].compare(0, 3, "DX=") != 0 || !parse_hex(words[3].substr(3), 4, &dx)) return false;
    std::size_t next = 4;
    entry->failed = next < words.size() && words[next] == "FAILED";
    if (entry->failed) ++next;
    // A line without *N stands for a single request.
    entry->count = 1;
    if (next < words.size()) {
        if (words[next].size() < 2 || words[next][0] != '*') return false;
        // Only counts from 2 up are spelled out by sim_log_line, so "*1" and "*0" are refused.
        if (!parse_integer(words[next].substr(1), &entry->count) || entry->count < 2) return false;
        ++next;
    }
    if (next != words.size()) return false;
    entry->interrupt_number = static_cast<std::uint8_t>(interrupt_number);
    entry->service = static_cast<std::uint8_t>(service);
    entry->cx = static_cast<std::uint16_t>(cx);
    entry->dx = static_cast<std::uint16_t>(dx);
    return true;
}

bool parse_clock(const std::vector<std::string>& words, const char* key, bool with_state, sim_clock* clock) {
    if (words.size() != (with_state ? 6u : 5u) || words[0] != key) return false;
    std::int64_t anchor_ns = 0;
    if (!parse_integer(words[1], &clock->anchor_ms) || !parse_integer(words[2], &anchor_ns) ||
        !parse_integer(words[3], &clock->anchor_true_ms) || !parse_integer(words[4], &clock->drift_uppm)) {
        return false;
    }
    // Keeps the anchor normalized: 1000000 ns would be a whole millisecond and belongs in
    // anchor_ms.
    if (anchor_ns < 0 || anchor_ns >= NS_PER_MS) return false;
    if (clock->drift_uppm < SIM_DRIFT_MIN_UPPM || clock->drift_uppm > SIM_DRIFT_MAX_UPPM) return false;
    clock->anchor_ns = static_cast<std::int32_t>(anchor_ns);
    // A clock without a state word is one that cannot be stopped.
    clock->stopped = false;
    if (with_state) {
        if (words[5] != "running" && words[5] != "stopped") return false;
        clock->stopped = words[5] == "stopped";
    }
    return true;
}

// The counterpart of parse_clock: same word order, with the sixth word only under with_state.
std::string clock_line(const char* key, const sim_clock* clock, bool with_state) {
    std::string line = std::string(key) + " " + std::to_string(clock->anchor_ms) + " " +
                       std::to_string(clock->anchor_ns) + " " + std::to_string(clock->anchor_true_ms) + " " +
                       std::to_string(clock->drift_uppm);
    if (with_state) line += clock->stopped ? " stopped" : " running";
    return line + "\n";
}

// write may take only part of the bytes, so the loop goes on from done until all are handed over.
bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        // Zero bytes written counts as failure too, as the loop might otherwise never end.
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Reads from the descriptor's current position to the end, where read returns 0. On failure text
// holds what had arrived by then.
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

// A rename or link may be lost in a crash until its directory is synced as well. Errors are not
// reported, because by the time of the call the new name is already in place.
void sync_directory_of(const char* path) {
    std::string directory = path;
    std::size_t slash = directory.rfind('/');
    // "a/pc" gives "a", "pc" gives "." and "/pc" gives "/", where substr would give an empty name.
    directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : directory.substr(0, slash));
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Writes the state to a new file next to path and syncs it; gives its name.
bool write_new_file(const char* path, const sim_state* state, std::string* new_path, std::string* reason) {
    *new_path = std::string(path) + ".new." + std::to_string(::getpid());
    // The name lies in the same directory, as rename and link cannot cross file systems, and its
    // PID keeps running processes apart. O_TRUNC empties a file left behind by an earlier process
    // with the same PID.
    int fd = ::open(new_path->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) {
        *reason = os_reason("cannot create state file");
        return false;
    }
    // The sync must come before the caller's rename or link; otherwise a crash could leave path
    // naming a file whose data never reached the disk.
    bool written = write_all(fd, sim_state_text(state)) && ::fsync(fd) == 0;
    // Kept because close may overwrite errno before the reason is made.
    int saved = errno;
    // close can report a late write error. It counts only when all went well so far, so the first
    // error is the one reported.
    if (::close(fd) != 0 && written) {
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

// Example: anchored at 0 ms and 999990 ns with a drift of 23 ppm, after 1000 ms the drift is 23000
// ns. The total of 1022990 ns carries one millisecond, giving 1001 ms and 22990 ns.
void sim_clock_read(const sim_clock* clock, std::int64_t true_ms, std::int64_t* ms, std::int32_t* ns) {
    // A stopped clock keeps showing its anchor. A true time before the anchor gives a negative
    // span, which the floor functions below handle, so ns stays within 0-999999.
    std::int64_t elapsed = clock->stopped ? 0 : true_ms - clock->anchor_true_ms;
    std::int64_t drift_ns =
        floor_div_wide(static_cast<__int128>(elapsed) * clock->drift_uppm, UPPM_PER_UNIT);
    std::int64_t total_ns = clock->anchor_ns + drift_ns;
    *ms = clock->anchor_ms + elapsed + sim_floor_div(total_ns, NS_PER_MS);
    *ns = static_cast<std::int32_t>(sim_floor_mod(total_ns, NS_PER_MS));
}

// Drops the nanoseconds; since the reading is floored, this is the millisecond the clock is in.
std::int64_t sim_clock_ms(const sim_clock* clock, std::int64_t true_ms) {
    std::int64_t ms = 0;
    std::int32_t ns = 0;
    sim_clock_read(clock, true_ms, &ms, &ns);
    return ms;
}

// Drift and the stopped flag stay as they are. ns must lie in 0-999999, or parse_clock will refuse
// the saved state.
void sim_clock_set(sim_clock* clock, std::int64_t true_ms, std::int64_t ms, std::int32_t ns) {
    clock->anchor_ms = ms;
    clock->anchor_ns = ns;
    clock->anchor_true_ms = true_ms;
}

// Moves the anchor to true_ms without changing the reading there, losing less than a nanosecond.
// It is needed before drift or stopped changes: raising the drift from 0 to 23 ppm an hour after
// the anchor would otherwise make the clock jump by 82.8 ms.
void sim_clock_reanchor(sim_clock* clock, std::int64_t true_ms) {
    std::int64_t ms = 0;
    std::int32_t ns = 0;
    sim_clock_read(clock, true_ms, &ms, &ns);
    sim_clock_set(clock, true_ms, ms, ns);
}

const char* sim_fault_name(sim_fault fault) {
    for (const fault_name& entry : fault_names) {
        if (entry.fault == fault) return entry.name;
    }
    return "none";
}

// Matches the whole word, case included, and leaves fault alone when nothing matches.
bool sim_fault_from_name(const char* name, sim_fault* fault) {
    for (const fault_name& entry : fault_names) {
        if (std::strcmp(entry.name, name) == 0) {
            *fault = entry.fault;
            return true;
        }
    }
    return false;
}

// Merges only with the last entry, so the order of requests survives: A, A, B, A is kept as A
// twice, B, A. A failed request and a successful one are not merged even when their registers
// agree.
void sim_log_append(sim_state* state, const sim_log_entry* entry) {
    if (!state->log.empty()) {
        sim_log_entry& last = state->log.back();
        if (last.interrupt_number == entry->interrupt_number && last.service == entry->service &&
            last.cx == entry->cx && last.dx == entry->dx && last.failed == entry->failed) {
            // Adds the entry's own count, as it may stand for a run already.
            last.count += entry->count;
            return;
        }
    }
    state->log.push_back(*entry);
}

std::string sim_log_line(const sim_log_entry* entry) {
    // The longest text, with " FAILED", is 28 characters, so it fits.
    char text[64];
    std::snprintf(text, sizeof text, "%02X %02X CX=%04X DX=%04X%s", entry->interrupt_number, entry->service,
                  entry->cx, entry->dx, entry->failed ? " FAILED" : "");
    std::string line = text;
    // The suffix is left out for a single request, as parse_log_line expects.
    if (entry->count > 1) line += " *" + std::to_string(entry->count);
    return line;
}

// Writes the lines in the order sim_state_parse requires; the closing "end" lets the reader notice
// a text that was cut short.
std::string sim_state_text(const sim_state* state) {
    std::string text = std::string(VERSION_LINE) + "\n";
    text += "true " + std::to_string(state->true_ms) + "\n";
    text += clock_line("rtc", &state->rtc, true);
    text += clock_line("dos", &state->dos, false);
    text += std::string("fail ") + sim_fault_name(state->fail) + "\n";
    text += "log\n";
    for (const sim_log_entry& entry : state->log) text += sim_log_line(&entry) + "\n";
    text += "end\n";
    return text;
}

// Checks line by line and stops at the first bad one. The caller's state is assigned only at the
// very end, so it is untouched on failure.
bool sim_state_parse(const std::string& text, sim_state* state, std::string* reason) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // Text after the last newline still counts as a line; the closing test then refuses it for
        // its missing newline.
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // An empty file has no lines and is refused here, so text.back() further down has a character
    // to look at.
    if (lines.empty() || lines[0].compare(0, std::strlen(VERSION_PREFIX), VERSION_PREFIX) != 0) {
        *reason = "not a simulated PC's state file";
        return false;
    }
    if (lines[0] != VERSION_LINE) {
        *reason = "state file of unknown version '" + lines[0].substr(std::strlen(VERSION_PREFIX)) + "'";
        return false;
    }
    std::size_t line_number = 1;
    // Holds line_number by reference and so reports the current line, counted from 1.
    auto damaged = [&]() {
        *reason = "state file is damaged (line " + std::to_string(line_number + 1) + ")";
        return false;
    };
    sim_state parsed = {};
    std::vector<std::string> words;
    if (line_number >= lines.size()) return damaged();
    words = words_of(lines[line_number]);
    if (words.size() != 2 || words[0] != "true" || !parse_integer(words[1], &parsed.true_ms)) return damaged();
    if (++line_number >= lines.size() || !parse_clock(words_of(lines[line_number]), "rtc", true, &parsed.rtc)) {
        return damaged();
    }
    if (++line_number >= lines.size() || !parse_clock(words_of(lines[line_number]), "dos", false, &parsed.dos)) {
        return damaged();
    }
    if (++line_number >= lines.size()) return damaged();
    words = words_of(lines[line_number]);
    if (words.size() != 2 || words[0] != "fail" || !sim_fault_from_name(words[1].c_str(), &parsed.fail)) {
        return damaged();
    }
    if (++line_number >= lines.size() || lines[line_number] != "log") return damaged();
    // Running out of lines leaves line_number at lines.size(), which fails the closing test, so a
    // missing end line is damage.
    for (++line_number; line_number < lines.size() && lines[line_number] != "end"; ++line_number) {
        sim_log_entry entry = {};
        if (!parse_log_line(lines[line_number], &entry)) return damaged();
        parsed.log.push_back(entry);
    }
    // The end line, last of all and followed by its newline, shows the file is whole.
    if (line_number + 1 != lines.size() || text.back() != '\n') return damaged();
    *state = parsed;
    return true;
}

// On success the caller owns *lock_fd and must pass it to sim_unlock. Each failure path closes the
// descriptor, which also lets go of the lock.
bool sim_lock_and_read(const char* path, int* lock_fd, sim_state* state, std::string* reason) {
    while (true) {
        // Without blocking: a FIFO put in the state's place must not hang the run.
        int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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
        // Tested before locking and reading, since a FIFO or a device has no state to read to its
        // end.
        if (!S_ISREG(opened.st_mode)) {
            *reason = "state file is not a regular file";
            ::close(fd);
            return false;
        }
        int locked = 0;
        // flock waits for the holder; a signal may interrupt the wait, which is then taken up
        // again.
        do {
            locked = ::flock(fd, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            *reason = os_reason("cannot lock state file");
            ::close(fd);
            return false;
        }
        // The run before may have renamed a new state over the one locked here.
        struct stat current = {};
        // If the holder renamed a new file over path, this lock is on the old inode and protects
        // nothing, so path is opened again. When path is gone altogether, the next open fails and
        // gives the reason.
        if (::stat(path, &current) != 0 || current.st_ino != opened.st_ino || current.st_dev != opened.st_dev) {
            ::close(fd);
            continue;
        }
        // Read only now, with the lock held and the file known to be the one at path, so the text
        // is the latest saved.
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

// Closing the descriptor releases its flock; a negative one means nothing is held.
void sim_unlock(int lock_fd) {
    if (lock_fd >= 0) ::close(lock_fd);
}

// Call it with the lock held, as the last step of a run: after the rename the caller's lock is on
// the file put aside, and another run can lock the new one at once.
bool sim_write(const char* path, const sim_state* state, std::string* reason) {
    std::string new_path;
    if (!write_new_file(path, state, &new_path, reason)) return false;
    // rename swaps the name in one step, so others see the old state or the new one. If it fails,
    // the old state stays and the new file is removed.
    if (::rename(new_path.c_str(), path) != 0) {
        *reason = os_reason("cannot replace state file");
        ::unlink(new_path.c_str());
        return false;
    }
    sync_directory_of(path);
    return true;
}

bool sim_create(const char* path, const sim_state* state, std::string* reason) {
    std::string new_path;
    if (!write_new_file(path, state, &new_path, reason)) return false;
    // link() refuses an existing path, so a PC is never made over another.
    bool made = ::link(new_path.c_str(), path) == 0;
    // The reason is made before unlink, which could change errno.
    if (!made) *reason = errno == EEXIST ? "already exists" : os_reason("cannot create state file");
    ::unlink(new_path.c_str());
    // One sync after the unlink covers both the new name and the removal of the temporary one.
    if (made) sync_directory_of(path);
    return made;
}
