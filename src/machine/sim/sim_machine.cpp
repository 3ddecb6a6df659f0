// The simulated PC: answers the six clock requests from the state file named
// by SKEWADJ_MACHINE=sim:PATH. The state is read and locked by the first
// request and held until finish(), at the end of the run. A real RTC keeps a
// setting the moment it is made, so each setting is saved before it is
// answered; the reads in between are saved with the next setting or by
// finish().
//
// finish() syncs its save as well, though it holds no setting: the reads
// since the last setting were answered too. By then skewadj has recorded the
// RTC's time after a step in its information file; losing the save to a
// power cut would take the simulated world back to the last setting, and
// the RTC would next read a second or more earlier than the time recorded,
// which no battery-backed clock does. The sync costs a tenth of a
// millisecond or so on a disk, the save being written in place.
#include <cstdio>
#include <string>
#include <vector>

#include "machine/clock_requests.h"
#include "machine/machine_ops.h"
#include "machine/sim/sim_calendar.h"
#include "machine/sim/sim_chip.h"
#include "machine/sim/sim_power.h"
#include "machine/sim/sim_state.h"
#include "machine/sim/sim_state_file.h"

namespace {

std::string state_path;
sim_state state;
bool loaded = false;
bool unusable = false;
sim_held_file held = {-1, false, 0, {}};
// The files that the run's saves replaced (an older version's, or one the
// state outgrew), still locked: they are let go of at the end, where the
// time it takes to free them is not between a step and its record.
std::vector<int> replaced_locks;
std::string failure;

void fail_with(const std::string& reason) { failure = "Simulated PC '" + state_path + "': " + reason + ".\n"; }

std::string request_name(std::uint8_t interrupt_number, std::uint8_t service) {
    char text[16];
    static_cast<void>(std::snprintf(text, sizeof text, "%02X %02X", interrupt_number, service));
    return text;
}

bool load() {
    if (loaded) return true;
    if (unusable) return false;
    std::string reason;
    if (!sim_lock_and_read(state_path.c_str(), &held, &state, &reason)) {
        fail_with(reason);
        unusable = true;
        return false;
    }
    loaded = true;
    return true;
}

int bcd(int value) { return (value / 10) * 16 + value % 10; }

// A packed-BCD byte, or -1 when a digit is above 9.
int from_packed(int byte) {
    if (byte / 16 > 9 || byte % 16 > 9) return -1;
    return (byte / 16) * 10 + byte % 16;
}

int high(std::uint16_t word) { return word >> 8; }
int low(std::uint16_t word) { return word & 0xFF; }
std::int16_t word_of(int high_part, int low_part) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((high_part << 8) | low_part));
}

std::int64_t time_of_day_ms(int hour, int minute, int second) {
    return ((hour * 60LL + minute) * 60 + second) * 1000;
}

// Replaces the clock's time of day at the true time, keeping its date.
void set_time_of_day(sim_clock* clock, std::int64_t now, std::int64_t of_day_ms) {
    std::int64_t days = sim_floor_div(sim_clock_ms(clock, now), SIM_MS_PER_DAY);
    sim_clock_set(clock, now, days * SIM_MS_PER_DAY + of_day_ms, 0);
}

// Replaces the clock's date at the true time, keeping its time of day.
void set_date(sim_clock* clock, std::int64_t now, std::int64_t year, int month, int day) {
    std::int64_t ms = 0;
    std::int32_t ns = 0;
    sim_clock_read(clock, now, &ms, &ns);
    std::int64_t of_day = sim_floor_mod(ms, SIM_MS_PER_DAY);
    sim_clock_set(clock, now, sim_days_from_date(year, month, day) * SIM_MS_PER_DAY + of_day, ns);
}

bool refuse(std::uint8_t interrupt_number, std::uint8_t service, const char* why) {
    fail_with("request " + request_name(interrupt_number, service) + " refused (" + why + ")");
    return false;
}

bool answer_bios(std::uint8_t service, std::int64_t now, register_block* block) {
    std::uint16_t cx = static_cast<std::uint16_t>(block->cx);
    std::uint16_t dx = static_cast<std::uint16_t>(block->dx);
    bool reading = is_rtc_reading(service);
    bool setting = is_rtc_setting(service);
    if (!reading && !setting) return refuse(BIOS_TIME_INTERRUPT, service, "no such service");
    if (reading && state.fail == SIM_FAIL_RTC_READ) return refuse(BIOS_TIME_INTERRUPT, service, "injected fault rtc-read");
    if (setting && state.fail == SIM_FAIL_RTC_SET) return refuse(BIOS_TIME_INTERRUPT, service, "injected fault rtc-set");
    sim_datetime time = {};
    sim_datetime_from_ms(sim_clock_ms(&state.rtc, now), &time);
    bool chip = state.chip != RTC_CHIP_UNKNOWN;
    if (service == READ_RTC_TIME) {
        block->cx = word_of(bcd(time.hour), bcd(time.minute));
        block->dx = word_of(bcd(time.second), 0);
        sim_chip_read(time.second, now);
        return true;
    }
    sim_chip_other();
    if (service == READ_RTC_DATE) {
        block->cx = word_of(bcd(static_cast<int>(time.year / 100)), bcd(static_cast<int>(time.year % 100)));
        block->dx = word_of(bcd(time.month), bcd(time.day));
    } else if (service == SET_RTC_TIME) {
        int hour = from_packed(high(cx));
        int minute = from_packed(low(cx));
        int second = from_packed(high(dx));
        if (hour < 0 || minute < 0 || second < 0 || hour > 23 || minute > 59 || second > 59) {
            return refuse(BIOS_TIME_INTERRUPT, service, "not a valid time");
        }
        std::int64_t of_day_ms = time_of_day_ms(hour, minute, second);
        if (chip) {
            std::int64_t days = sim_floor_div(sim_clock_ms(&state.rtc, now), SIM_MS_PER_DAY);
            sim_chip_set(&state, days * SIM_MS_PER_DAY + of_day_ms);
        } else {
            set_time_of_day(&state.rtc, now, of_day_ms);
        }
    } else {
        int century = from_packed(high(cx));
        int year = from_packed(low(cx));
        int month = from_packed(high(dx));
        int day = from_packed(low(dx));
        if (century < 0 || year < 0 || !sim_valid_date(century * 100 + year, month, day)) {
            return refuse(BIOS_TIME_INTERRUPT, service, "not a valid date");
        }
        if (chip) {
            std::int64_t whole_ms = sim_floor_mod(sim_clock_ms(&state.rtc, now), SIM_MS_PER_DAY) / 1000 * 1000;
            sim_chip_set(&state, sim_days_from_date(century * 100 + year, month, day) * SIM_MS_PER_DAY + whole_ms);
        } else {
            set_date(&state.rtc, now, century * 100 + year, month, day);
        }
    }
    return true;
}

bool answer_dos(std::uint8_t service, std::int64_t now, const register_block* block) {
    std::uint16_t cx = static_cast<std::uint16_t>(block->cx);
    std::uint16_t dx = static_cast<std::uint16_t>(block->dx);
    sim_chip_other();
    if (!is_dos_setting(service)) return refuse(DOS_INTERRUPT, service, "no such service");
    if (state.fail == SIM_FAIL_DOS_SET) return refuse(DOS_INTERRUPT, service, "injected fault dos-set");
    if (service == SET_DOS_TIME) {
        int hour = high(cx);
        int minute = low(cx);
        int second = high(dx);
        int hundredths = low(dx);
        if (hour > 23 || minute > 59 || second > 59 || hundredths > 99) {
            return refuse(DOS_INTERRUPT, service, "not a valid time");
        }
        if (state.chip != RTC_CHIP_UNKNOWN && sim_chip_copy(hour, minute, second, now)) {
            sim_clock_set(&state.dos, now, sim_clock_ms(&state.rtc, now), 0);
        } else {
            set_time_of_day(&state.dos, now, time_of_day_ms(hour, minute, second) + hundredths * std::int64_t{10});
        }
    } else {
        if (!sim_valid_date(cx, high(dx), low(dx))) return refuse(DOS_INTERRUPT, service, "not a valid date");
        set_date(&state.dos, now, cx, high(dx), low(dx));
    }
    return true;
}

bool answer(std::uint8_t interrupt_number, std::uint8_t service, std::int64_t now, register_block* block) {
    if (interrupt_number == BIOS_TIME_INTERRUPT) return answer_bios(service, now, block);
    if (interrupt_number == DOS_INTERRUPT) return answer_dos(service, now, block);
    return refuse(interrupt_number, service, "no such interrupt");
}

// A request's line in the log: a read with its answer, a setting with what it asked.
void log_request(std::uint8_t interrupt_number, std::uint8_t service, const register_block* block, bool answered) {
    sim_log_entry entry = {interrupt_number, service, static_cast<std::uint16_t>(block->cx),
                           static_cast<std::uint16_t>(block->dx), !answered, 1};
    sim_log_append(&state, &entry);
}

// The line that tells a run it cannot run: the PC is off or asleep.
bool tell_if_down(const sim_state* looked_at) {
    if (looked_at->power == SIM_POWER_ON) return false;
    failure = "Simulated PC '" + state_path + "' is " +
              (looked_at->power == SIM_POWER_OFF ? "switched off" : "asleep") + ": nothing was changed.\n";
    return true;
}

// Looked at once, before the run locks its files: the state's lock is let
// go again at once, so that the run takes its locks in their usual order.
// A state that cannot be read is left for the first request to report.
bool powered_down() {
    if (loaded) return tell_if_down(&state);
    sim_held_file looked = {-1, false, 0, {}};
    sim_state looked_at = {};
    std::string ignored;
    if (!sim_lock_and_read(state_path.c_str(), &looked, &looked_at, &ignored)) return false;
    sim_unlock(&looked);
    return tell_if_down(&looked_at);
}

int request(std::uint8_t interrupt_number, register_block* block) {
    if (!load()) return MACHINE_FAILED;
    // No program runs on a PC that is off or asleep: one switched off since
    // the run looked is refused at its first request.
    if (tell_if_down(&state)) return MACHINE_FAILED;
    std::uint8_t service = request_service(block);
    bool setting = sets_a_clock(interrupt_number, service);
    // A setting that cannot be saved is refused and leaves the clocks as they were.
    sim_state before = setting ? state : sim_state{};
    // The request sees the clocks as they are when it starts; then true time,
    // and every clock with it, moves on by one millisecond.
    std::int64_t now = state.true_ms;
    const sim_clock rtc_before = state.rtc;
    const sim_clock dos_before = state.dos;
    const register_block asked = *block;
    bool answered = answer(interrupt_number, service, now, block);
    // No clock runs past the end of the calendar, whose next year no register
    // could hold: the request that would take one there is refused, undone,
    // and takes no time. A setting of a chip of a known kind has waited
    // for its moment in the request.
    std::int64_t after = state.true_ms + 1;
    if (sim_state_within_calendar(&state, after)) {
        state.true_ms = after;
    } else {
        state.true_ms = now;
        state.rtc = rtc_before;
        state.dos = dos_before;
        *block = asked;
        answered = refuse(interrupt_number, service, "the simulated calendar ends with the year 9999");
    }
    log_request(interrupt_number, service, block, answered);
    if (answered && setting) {
        std::string reason;
        int replaced = -1;
        bool saved = sim_save(state_path.c_str(), &state, &held, &replaced, &reason);
        if (replaced >= 0) replaced_locks.push_back(replaced);
        if (!saved) {
            state = before;
            state.true_ms = now + 1;
            answered = refuse(interrupt_number, service, reason.c_str());
            log_request(interrupt_number, service, block, answered);
        }
    }
    return answered ? MACHINE_OK : MACHINE_FAILED;
}

std::int64_t monotonic_ms() { return loaded ? state.true_ms : 0; }

void let_go() {
    sim_unlock(&held);
    for (int replaced : replaced_locks) sim_unlock_replaced(replaced);
    replaced_locks.clear();
}

int finish() {
    sim_chip_finish();
    if (!loaded) return MACHINE_OK;
    std::string reason;
    int replaced = -1;
    bool written = sim_save(state_path.c_str(), &state, &held, &replaced, &reason);
    if (replaced >= 0) replaced_locks.push_back(replaced);
    let_go();
    loaded = false;
    if (!written) {
        fail_with(reason);
        return MACHINE_FAILED;
    }
    return MACHINE_OK;
}

const char* failure_text() { return failure.c_str(); }

// The simulated PC has a DOS clock but no kernel keeping it, and its times
// are those of its own world: taken as UTC, as skewadj-sim's default true
// time is.
int no_kernel_clock(bool* /*synchronised*/) { return MACHINE_UNAVAILABLE; }
int no_system_clock(int /*precision*/, double* /*offset*/) { return MACHINE_UNAVAILABLE; }
int keeps_utc(bool* local) {
    *local = false;
    return MACHINE_OK;
}

// Each boot of the simulated PC is named by its number; its time since boot
// is true time, as the RTC's own rate is measured against, its time asleep
// counted in, as Linux's boot time counts it; the time asleep is the boot's
// own (skewadj-sim sleep and wake).
int boot_time(char* boot_id, int size, std::int64_t* since_boot_ms, std::int64_t* asleep_ms) {
    if (!load()) return MACHINE_FAILED;
    int written = std::snprintf(boot_id, static_cast<std::size_t>(size), "sim-boot-%lld",
                                static_cast<long long>(state.boot_number));
    if (written < 0 || written >= size) return MACHINE_FAILED;
    *since_boot_ms = state.true_ms - state.boot_true_ms;
    *asleep_ms = sim_boot_asleep_ms(&state);
    return MACHINE_OK;
}

// The board's sensor, where the PC was given one (skewadj-sim --temperature).
int board_temperature(std::int16_t* tenths_c) {
    if (!load()) return MACHINE_FAILED;
    if (!state.has_temperature) return MACHINE_UNAVAILABLE;
    *tenths_c = state.temperature_dc;
    return MACHINE_OK;
}

// The simulated PC's clocks are read as UTC, but nothing declares what the
// user set them to: an hour step is the user's to make.
int no_declared_timescale(bool* /*utc*/) { return MACHINE_UNAVAILABLE; }
int no_slew(double* /*seconds*/) { return MACHINE_UNAVAILABLE; }

constexpr machine_ops ops = {request,         monotonic_ms, finish,    failure_text,          no_kernel_clock,
                             no_system_clock, keeps_utc,    no_declared_timescale, boot_time, no_slew, nullptr, board_temperature, sim_chip_keep_at,
                             powered_down};

}  // namespace

const machine_ops* sim_machine(const char* path) {
    if (loaded) let_go();
    state_path = path;
    state = sim_state{};
    sim_chip_start();
    loaded = false;
    unusable = false;
    failure = "Simulated PC '" + state_path + "': no request failed.\n";
    return &ops;
}
