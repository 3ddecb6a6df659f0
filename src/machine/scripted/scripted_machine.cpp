/*
 * Plays back a fixed list of expected requests as a machine backend and records what was asked.
 * scripted_start loads the rows and clears the counters, then each request goes through answer,
 * which matches it against the current row, and the tallies are read afterwards. All state is
 * file-wide, so one script runs at a time.
 */
#include "machine/scripted/scripted_machine.h"

#include "machine/clock_requests.h"

namespace {

script_row script[SCRIPT_MAX];
int script_rows = 0;
int row_index = 0;
int row_used = 0;
recorded_request recorded[RECORD_MAX];
int request_count = 0;
bool unexpected = false;
int fail_countdown = 0;
// Moves on 1 ms a request and not otherwise, so a wait bounded by it ends only if it keeps making
// requests.
std::int64_t elapsed_ms = 0;

bool is_read(std::uint8_t interrupt_number, std::uint8_t service) {
    return interrupt_number == BIOS_TIME_INTERRUPT && is_rtc_reading(service);
}

int answer(std::uint8_t interrupt_number, register_block* block) {
    ++elapsed_ms;
    std::uint8_t service = request_service(block);
    bool failed = false;
    // A countdown of 3 goes 2, 1, 0 and fails the third request from now; 0 injects nothing.
    bool injected = fail_countdown > 0 && --fail_countdown == 0;
    // A loop rather than a test, so that rows with a repeat of 0 are passed over.
    while (row_index < script_rows && row_used >= script[row_index].repeat) {
        ++row_index;
        row_used = 0;
    }
    if (row_index >= script_rows || script[row_index].interrupt_number != interrupt_number ||
        script[row_index].service != service) {
        // The row is not used up by a mismatch, so the next request is held against the same one.
        unexpected = true;
        failed = true;
    } else {
        const script_row& row = script[row_index];
        // Counted even when the row or the countdown makes the request fail.
        ++row_used;
        failed = row.fail;
        if (!failed && !injected && is_read(interrupt_number, service)) {
            block->cx = row.cx;
            block->dx = row.dx;
        }
    }
    failed = failed || injected;
    if (request_count < RECORD_MAX) {
        // CX and DX are those handed back for a successful reading, otherwise those the caller
        // sent.
        recorded[request_count] = {interrupt_number, service, block->cx, block->dx, failed};
    }
    // Counts on past RECORD_MAX, so it can exceed the entries held in recorded.
    ++request_count;
    return failed ? MACHINE_FAILED : MACHINE_OK;
}

std::int64_t monotonic() { return elapsed_ms; }
int finish() { return MACHINE_OK; }
const char* failure() { return "Scripted machine: request refused.\n"; }
int no_kernel_clock(bool* /*synchronised*/) { return MACHINE_UNAVAILABLE; }
int no_system_clock(int /*precision*/, double* /*offset*/) { return MACHINE_UNAVAILABLE; }
int keeps_utc(bool* local) {
    *local = false;
    return MACHINE_OK;
}

int no_boot(char* /*boot_id*/, int /*size*/, std::int64_t* /*since_boot_ms*/, std::int64_t* /*asleep_ms*/) {
    return MACHINE_UNAVAILABLE;
}
int no_sensor(std::int16_t* /*tenths_c*/) { return MACHINE_UNAVAILABLE; }

int no_declared_timescale(bool* /*utc*/) { return MACHINE_UNAVAILABLE; }
int no_slew(double* /*seconds*/) { return MACHINE_UNAVAILABLE; }

constexpr machine_ops ops = {answer,          monotonic, finish,  failure,
                             no_kernel_clock, no_system_clock, keeps_utc, no_declared_timescale, no_boot, no_slew, nullptr, no_sensor, nullptr,
                             nullptr};

}  // namespace

void scripted_start(const script_row* rows, int count) {
    script_rows = count < SCRIPT_MAX ? count : SCRIPT_MAX;
    for (int index = 0; index < script_rows; ++index) script[index] = rows[index];
    row_index = 0;
    row_used = 0;
    request_count = 0;
    unexpected = false;
    // Clears a pending failure, so scripted_fail_at has to come after this call.
    fail_countdown = 0;
    elapsed_ms = 0;
}

int scripted_request_count() { return request_count; }
const recorded_request* scripted_requests() { return recorded; }
bool scripted_unexpected() { return unexpected; }
void scripted_fail_at(int countdown) { fail_countdown = countdown; }
const machine_ops* scripted_machine() { return &ops; }
