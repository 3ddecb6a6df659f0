/*
 * Passes each clock request and query to the one table of operations in use, held in a file-wide
 * pointer that machine_use sets. Until a table is set, a built-in one answers: requests fail,
 * queries are mostly unavailable and time stands at 0. The query wrappers clear their results
 * before the call, so a backend that returns without writing leaves defined values. Operations a
 * table may leave null are tested here, so callers need not.
 */
#include "machine/machine_ops.h"

namespace {

// Borrowed, not copied: the table must outlive its use. Null brings back no_machine.
const machine_ops* active = nullptr;

int refuse_request(std::uint8_t /*interrupt_number*/, register_block* /*block*/) { return MACHINE_FAILED; }
std::int64_t no_time() { return 0; }
int nothing_to_finish() { return MACHINE_OK; }
const char* no_machine_text() { return "No machine is selected.\n"; }
int no_kernel_clock(bool* /*synchronised*/) { return MACHINE_UNAVAILABLE; }
int no_system_clock(int /*precision*/, double* /*offset*/) { return MACHINE_UNAVAILABLE; }
int keeps_utc(bool* local) {
    *local = false;
    return MACHINE_OK;
}
int no_declared_timescale(bool* /*utc*/) { return MACHINE_UNAVAILABLE; }
int no_slew(double* /*seconds*/) { return MACHINE_UNAVAILABLE; }
int no_boot(char* /*boot_id*/, int /*size*/, std::int64_t* /*since_boot_ms*/, std::int64_t* /*asleep_ms*/) {
    return MACHINE_UNAVAILABLE;
}
int no_sensor(std::int16_t* /*tenths_c*/) { return MACHINE_UNAVAILABLE; }

// Positional, in the order of machine_ops. Several neighbours share the type int (*)(bool*), so a
// swap among them would still compile. The nulls are explains_os_failures, keep_learning_at and
// powered_down.
constexpr machine_ops no_machine = {refuse_request,  no_time,         nothing_to_finish, no_machine_text,      no_kernel_clock,
                                    no_system_clock, keeps_utc,       no_declared_timescale, no_boot, no_slew, nullptr, no_sensor, nullptr,
                                    nullptr};

const machine_ops* chosen() { return active != nullptr ? active : &no_machine; }

}  // namespace

void machine_use(const machine_ops* ops) { active = ops; }

int machine_request(std::uint8_t interrupt_number, register_block* block) {
    return chosen()->request(interrupt_number, block);
}

std::int64_t machine_monotonic_ms() { return chosen()->monotonic_ms(); }

const char* machine_failure_text() { return chosen()->failure_text(); }

int machine_finish() { return chosen()->finish(); }

int machine_clock_synchronised(bool* synchronised) {
    *synchronised = false;
    return chosen()->clock_synchronised(synchronised);
}

int machine_rtc_offset(int precision, double* rtc_minus_system) {
    *rtc_minus_system = 0.0;
    return chosen()->rtc_offset(precision, rtc_minus_system);
}

int machine_rtc_keeps_local(bool* local) {
    *local = false;
    return chosen()->rtc_keeps_local(local);
}

int machine_rtc_declared_utc(bool* utc) {
    *utc = false;
    return chosen()->rtc_declared_utc(utc);
}

int machine_boot_time(char* boot_id, int size, std::int64_t* since_boot_ms, std::int64_t* asleep_ms) {
    // Needs room for at least one character, whatever size says, as the terminator is written
    // before the backend sees size.
    boot_id[0] = '\0';
    *since_boot_ms = 0;
    *asleep_ms = 0;
    return chosen()->boot_time(boot_id, size, since_boot_ms, asleep_ms);
}

int machine_board_temperature(std::int16_t* tenths_c) {
    *tenths_c = 0;
    return chosen()->board_temperature(tenths_c);
}

int machine_slew_remaining(double* seconds) {
    *seconds = 0.0;
    return chosen()->slew_remaining(seconds);
}

bool machine_explains_os_failures() {
    const machine_ops* ops = chosen();
    return ops->explains_os_failures != nullptr && ops->explains_os_failures();
}

void machine_keep_learning_at(const char* path) {
    const machine_ops* ops = chosen();
    if (ops->keep_learning_at != nullptr) ops->keep_learning_at(path);
}

// A table without this operation counts as running, so the answer is false.
bool machine_powered_down() {
    const machine_ops* ops = chosen();
    return ops->powered_down != nullptr && ops->powered_down();
}
