// The seam between the system and whatever answers its six clock requests.
// Each backend lives in a folder of its own (host/, sim/, dos/, scripted/)
// and exports one function that returns its table of operations. Backends
// report through their results; they never print and never end the process.
#pragma once

#include <cstdint>

#include "machine/regs.h"

constexpr int MACHINE_OK = 0;
constexpr int MACHINE_FAILED = -1;
/* the machine has no such thing: the simulated PC has no kernel clock */
constexpr int MACHINE_UNAVAILABLE = -2;

constexpr int OFFSET_AT_TICK = 0;
constexpr int OFFSET_WITHIN_A_SECOND = 1;

struct machine_ops {
    // Answers one request of interrupt 1Ah or 21h: AX, CX and DX of the block
    // in, AX, CX and DX out. Returns MACHINE_OK, or MACHINE_FAILED when the
    // request was refused or the machine cannot be used.
    int (*request)(std::uint8_t interrupt_number, register_block* block);
    // The machine's own monotonic time in milliseconds, which bounds the wait
    // for the real-time clock's tick.
    std::int64_t (*monotonic_ms)();
    // Ends the machine's use at the end of the run, writing back its state.
    // Returns MACHINE_OK or MACHINE_FAILED.
    int (*finish)();
    // One line (ending in a newline) saying what failed, after MACHINE_FAILED;
    // a second may follow with what to do about it.
    const char* (*failure_text)();
    // Whether the kernel counts the system clock as synchronised by NTP.
    // Returns MACHINE_OK, MACHINE_FAILED, or MACHINE_UNAVAILABLE where no
    // kernel keeps the clock.
    int (*clock_synchronised)(bool* synchronised);
    // The real-time clock minus the system clock, in seconds: measured at a
    // tick of the real-time clock (OFFSET_AT_TICK), or from one reading at
    // once, to within a second (OFFSET_WITHIN_A_SECOND), which costs no wait.
    // Returns MACHINE_OK, MACHINE_FAILED, or MACHINE_UNAVAILABLE where there
    // is no system clock to compare with.
    int (*rtc_offset)(int precision, double* rtc_minus_system);
    // Whether the real-time clock keeps local time rather than UTC. Returns
    // MACHINE_OK or MACHINE_FAILED.
    int (*rtc_keeps_local)(bool* local);
    // Whether the machine's own setting declares that the RTC keeps UTC,
    // which daylight saving time never moves (Linux: /etc/adjtime absent or
    // without LOCAL). Returns MACHINE_OK, MACHINE_FAILED, or
    // MACHINE_UNAVAILABLE where no setting declares a timescale (DOS, the
    // simulated PC): the RTC keeps whatever time it was set to.
    int (*rtc_declared_utc)(bool* utc);
    // The id of the machine's current boot (NUL-terminated, within size),
    // the milliseconds since that boot on a clock that runs with the RTC,
    // suspended time included, and the milliseconds of them the machine
    // spent suspended. Returns MACHINE_OK, MACHINE_FAILED, or
    // MACHINE_UNAVAILABLE where the machine keeps no notion of its boot (DOS).
    int (*boot_time)(char* boot_id, int size, std::int64_t* since_boot_ms, std::int64_t* asleep_ms);
    // The offset the system clock still has to slew, in seconds (ahead of the
    // clock's own time: positive, it will run ahead by that much). Returns
    // MACHINE_OK, MACHINE_FAILED, or MACHINE_UNAVAILABLE where no kernel
    // slews the clock.
    int (*slew_remaining)(double* seconds);
    // Whether a run on this machine follows a file's failure to open with the
    // system's reason: this computer's own (the host) does. Null for every
    // other: the simulated PC and DOS give the program's messages alone, so
    // that a run on the one says what the same run says on the other.
    bool (*explains_os_failures)();
    // The board's temperature now, in tenths of a degree Celsius. Returns
    // MACHINE_OK, MACHINE_FAILED, or MACHINE_UNAVAILABLE where the machine
    // has no sensor (DOS; the simulated PC unless its state names one).
    int (*board_temperature)(std::int16_t* tenths_c);
    // Where the machine keeps what it learns of its RTC chip (the path beside
    // the information file), told before the run's first clock request. Null
    // where the machine learns nothing (DOS, which sets its chip as the BIOS
    // does).
    void (*keep_learning_at)(const char* path);
    // Whether the machine is switched off or asleep, so that no program can
    // run on it: failure_text then says which in one line. Asked before the
    // run touches a file, with no lock held. Null where the machine runs
    // whatever asks (this computer, DOS); the simulated PC can be off.
    bool (*powered_down)();
};

// The value of SKEWADJ_MACHINE as given, for the unknown-machine message.
const char* machine_setting();

// Chooses the backend: on Linux from SKEWADJ_MACHINE, on DOS always the PC
// itself. Returns 0, or -1 for an unknown value. Called once by regs_init.
int machine_select();

// The backends, each in its own folder: the simulated PC whose state is the
// file at path, and this computer's own clocks with the RTC device given
// (null: /dev/rtc0, else /dev/rtc), and on DOS the PC's own BIOS and DOS.
const machine_ops* sim_machine(const char* path);
const machine_ops* host_machine(const char* device);
const machine_ops* dos_machine();

// Puts a backend in place directly: for tests.
void machine_use(const machine_ops* ops);

// Hands one request to the chosen backend.
int machine_request(std::uint8_t interrupt_number, register_block* block);

std::int64_t machine_monotonic_ms();

// What the last failed request or finish said, one line with its newline.
const char* machine_failure_text();

// Ends the machine's use. Returns MACHINE_OK or MACHINE_FAILED.
int machine_finish();

int machine_clock_synchronised(bool* synchronised);
int machine_rtc_offset(int precision, double* rtc_minus_system);
int machine_rtc_keeps_local(bool* local);
int machine_rtc_declared_utc(bool* utc);
int machine_boot_time(char* boot_id, int size, std::int64_t* since_boot_ms, std::int64_t* asleep_ms);
int machine_board_temperature(std::int16_t* tenths_c);
int machine_slew_remaining(double* seconds);
bool machine_explains_os_failures();
void machine_keep_learning_at(const char* path);
bool machine_powered_down();
