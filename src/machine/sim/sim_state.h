// The state of a simulated PC, shared by the sim backend and skewadj-sim: its
// true time, its real-time clock and DOS clock, whether it is on, off or
// asleep, the fault it has been told to inject, and the log of every request
// made of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/chip/rtc_chip.h"
#include "machine/sim/sim_clock.h"

/* SIM_FAIL_RTC_COUNT: a chip of a known kind takes the count of its next
   setting whole seconds short, once, its phase as its kind has it */
enum sim_fault { SIM_FAIL_NONE, SIM_FAIL_RTC_READ, SIM_FAIL_RTC_SET, SIM_FAIL_DOS_SET, SIM_FAIL_RTC_COUNT };

/* off: no boot runs; asleep: the boot goes on, suspended. In both the RTC
   runs on its battery at the off drift and the DOS clock stands. */
enum sim_power { SIM_POWER_ON, SIM_POWER_OFF, SIM_POWER_ASLEEP };

/* the board temperatures a state may name, tenths of a degree Celsius */
constexpr std::int16_t SIM_COLDEST_DC = -1000;
constexpr std::int16_t SIM_HOTTEST_DC = 2000;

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
    std::int64_t boot_number = 1;   /* 1 for the first boot; skewadj-sim reboot counts on */
    std::int64_t boot_true_ms = 0;  /* the true time the boot began */
    /* what the RTC's chip does with its second on a setting, which the
       machine then learns as a Linux host does; unknown: the setting is
       taken at the request, the second counted from it, nothing learned */
    rtc_chip_kind chip = RTC_CHIP_UNKNOWN;
    sim_power power = SIM_POWER_ON;
    std::int64_t down_since_ms = 0;       /* off or asleep: the true time it went so */
    std::int64_t asleep_ms = 0;           /* of this boot, before its present power state */
    std::int64_t running_drift_uppm = 0;  /* off or asleep: the RTC's drift once on (on: the RTC's own) */
    bool off_drift_given = false;         /* else the RTC runs off as it runs on */
    std::int64_t off_drift_uppm = 0;
    bool has_temperature = false;         /* the board's sensor, where the PC has one */
    std::int16_t temperature_dc = 0;      /* tenths of a degree Celsius */
    std::vector<sim_log_entry> log;
};

// Whether the true time, and both clocks' readings at it, lie within the
// simulated calendar: the only states the simulated registers can answer from.
bool sim_state_within_calendar(const sim_state* state, std::int64_t true_ms);

const char* sim_fault_name(sim_fault fault);
bool sim_fault_from_name(const char* name, sim_fault* fault);

// Adds a request to the log, counting it into the last line when it is the same.
void sim_log_append(sim_state* state, const sim_log_entry* entry);
// The log line, without its newline.
std::string sim_log_line(const sim_log_entry* entry);
