// The state of a simulated PC, shared by the sim backend and skewadj-sim: its
// true time, its real-time clock and DOS clock, the fault it has been told to
// inject, and the log of every request made of it.
//
// Time model. True time is counted in milliseconds (see sim_calendar.h). Each
// clock is kept as an anchor: the reading it had (milliseconds plus a part in
// nanoseconds) at an anchor true time. Its reading at any later true time is
// the anchor reading plus the true time elapsed scaled by (1 + drift / 10^6),
// worked out from the anchor in integers, so a drift stays exact over any
// number of requests. A reading is shown and answered truncated to the
// millisecond. A stopped clock reads its anchor whatever the true time. Setting
// a clock, or changing its drift or whether it runs, moves its anchor.
//
// State file, version 1: text lines ending in LF, in this order:
//
//   skewadj-sim state 1
//   true TRUE_MS
//   rtc ANCHOR_MS ANCHOR_NS ANCHOR_TRUE_MS DRIFT_UPPM running|stopped
//   dos ANCHOR_MS ANCHOR_NS ANCHOR_TRUE_MS DRIFT_UPPM
//   fail none|rtc-read|rtc-set|dos-set
//   log
//   one line per run of identical requests, as `skewadj-sim log` prints it:
//   II SS CX=XXXX DX=XXXX[ FAILED][ *N]
//   end
//
// TRUE_MS, ANCHOR_MS and ANCHOR_TRUE_MS are milliseconds since
// 0001-01-01 00:00:00.000 of the simulated calendar; ANCHOR_NS (0-999999) is
// the anchor reading's part of a millisecond in nanoseconds; DRIFT_UPPM is the
// drift in millionths of a ppm (23 ppm is 23000000). Numbers are decimal
// integers with an optional leading '-'. II and SS are the interrupt and AH,
// CX and DX four upper-case hexadecimal digits, N (2 or more) the count of the
// run. Any other line, order or value makes the file damaged; a first line
// naming another version makes it unknown.
//
// Access. A user of the state opens PATH and takes an exclusive flock on it;
// the state is replaced by writing PATH.new.PID, syncing it and renaming it over
// PATH. A waiter that gets its lock on a file already renamed over opens PATH
// again, so runs take turns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sim_clock {
    std::int64_t anchor_ms;
    std::int32_t anchor_ns;        /* 0-999999 */
    std::int64_t anchor_true_ms;
    std::int64_t drift_uppm;       /* millionths of a ppm */
    bool stopped;
};

enum sim_fault { SIM_FAIL_NONE, SIM_FAIL_RTC_READ, SIM_FAIL_RTC_SET, SIM_FAIL_DOS_SET };

struct sim_log_entry {
    std::uint8_t interrupt_number;
    std::uint8_t service;
    std::uint16_t cx;
    std::uint16_t dx;
    bool failed;
    std::int64_t count;
};

struct sim_state {
    std::int64_t true_ms;
    sim_clock rtc;
    sim_clock dos;
    sim_fault fail;
    std::vector<sim_log_entry> log;
};

/* a drift slower than this would stop or reverse a clock */
constexpr std::int64_t SIM_DRIFT_MIN_UPPM = -999999000000LL;
constexpr std::int64_t SIM_DRIFT_MAX_UPPM = 1000000000000LL;

// The clock's reading at the true time, in milliseconds and the nanoseconds
// beyond them.
void sim_clock_read(const sim_clock* clock, std::int64_t true_ms, std::int64_t* ms, std::int32_t* ns);
std::int64_t sim_clock_ms(const sim_clock* clock, std::int64_t true_ms);
// Sets the clock's reading at the true time.
void sim_clock_set(sim_clock* clock, std::int64_t true_ms, std::int64_t ms, std::int32_t ns);
// Moves the anchor to the true time, the reading unchanged: before a change of
// drift or of whether the clock runs.
void sim_clock_reanchor(sim_clock* clock, std::int64_t true_ms);

const char* sim_fault_name(sim_fault fault);
bool sim_fault_from_name(const char* name, sim_fault* fault);

// Adds a request to the log, counting it into the last line when it is the same.
void sim_log_append(sim_state* state, const sim_log_entry* entry);
// The log line, without its newline.
std::string sim_log_line(const sim_log_entry* entry);

std::string sim_state_text(const sim_state* state);
// Returns false with a reason ("state file is damaged (line 3)") for a file
// that does not hold a valid state.
bool sim_state_parse(const std::string& text, sim_state* state, std::string* reason);

// Opens and locks the state at path and reads it; *lock_fd holds the lock until
// sim_unlock. Waits while another user holds it. Returns false with a reason.
bool sim_lock_and_read(const char* path, int* lock_fd, sim_state* state, std::string* reason);
void sim_unlock(int lock_fd);
// Replaces the state at path atomically; call with its lock held.
bool sim_write(const char* path, const sim_state* state, std::string* reason);
// Makes a new state at path, refusing one that exists.
bool sim_create(const char* path, const sim_state* state, std::string* reason);
