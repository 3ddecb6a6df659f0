// skewadj-sim's command line, read into what each command needs. Every value
// is checked here, before any state is opened, so a refused argument leaves
// every simulated PC as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/sim/sim_calendar.h"
#include "machine/sim/sim_state.h"

enum sim_command_kind {
    SIM_HELP,
    SIM_USAGE,
    SIM_NEW,
    SIM_ADVANCE,
    SIM_SET,
    SIM_SHOW,
    SIM_LOG,
    SIM_REBOOT,
    SIM_OFF,
    SIM_ON,
    SIM_SLEEP,
    SIM_WAKE
};

enum sim_setting_kind {
    SIM_SET_RTC,
    SIM_SET_DOS,
    SIM_SET_DRIFT,
    SIM_SET_DOS_DRIFT,
    SIM_SET_STOPPED,
    SIM_SET_FAIL,
    SIM_SET_RTC_KIND,
    SIM_SET_OFF_DRIFT,
    SIM_SET_TEMPERATURE
};

// One option of `set`: a time in milliseconds, a drift in micro-ppm, 1 or 0
// for --stopped, the fault, the chip's kind, or a temperature in tenths of a
// degree (with `given` false for --temperature none).
struct sim_setting {
    sim_setting_kind kind;
    std::int64_t value;
    sim_fault fault;
    rtc_chip_kind chip;
    bool given;
};

/* the longest DURATION, 3652134d: the whole simulated calendar, years 1 to 9999 */
constexpr std::int64_t SIM_LONGEST_DURATION_DAYS = SIM_CALENDAR_DAYS;

struct sim_arguments {
    sim_command_kind command;
    const char* path;
    bool at_given;             /* new */
    std::int64_t at_ms;
    std::int64_t drift_uppm;
    bool dos_drift_given;
    std::int64_t dos_drift_uppm;
    const char* offset_text;   /* null when not given */
    std::int64_t offset_ms;
    rtc_chip_kind chip;        /* new: RTC_CHIP_UNKNOWN unless --rtc-kind */
    bool off_drift_given;      /* new */
    std::int64_t off_drift_uppm;
    bool temperature_given;    /* new */
    std::int16_t temperature_dc;
    const char* duration_text; /* advance */
    std::int64_t duration_ms;
    std::vector<sim_setting> settings;  /* set, in the order given */
    bool clear;                /* log */
};

// Reads the arguments after the program's name. Returns false with the
// message to print after "skewadj-sim: " for an argument it refuses.
bool sim_parse_arguments(int argc, char** argv, sim_arguments* parsed, std::string* message);

// "250ms", "1.5d": a whole number of milliseconds, at most the longest
// duration. Returns false with the message for any other text.
bool sim_parse_duration(const char* text, std::int64_t* ms, std::string* message);
