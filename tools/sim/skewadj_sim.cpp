// skewadj-sim: makes and examines the simulated PCs that skewadj runs on with
// SKEWADJ_MACHINE=sim:PATH.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "machine/sim/sim_calendar.h"
#include "machine/sim/sim_power.h"
#include "machine/sim/sim_state.h"
#include "machine/sim/sim_state_file.h"
#include "sim_arguments.h"

namespace {

constexpr int EXIT_OK = 0;
// Refused arguments, failed commands and a bare usage request all end with this code, so a caller
// tells them apart only by the text on standard error.
constexpr int EXIT_ERROR = 2;

constexpr const char* USAGE =
    "Usage: skewadj-sim COMMAND PATH [OPTIONS]\n"
    "Makes and examines simulated PCs for skewadj (SKEWADJ_MACHINE=sim:PATH).\n"
    "\n"
    "  new PATH [--at TIME] [--drift PPM] [--dos-drift PPM] [--offset SECONDS]\n"
    "           [--rtc-kind pc|restart|keep] [--off-drift PPM] [--temperature C]\n"
    "      make a new PC, switched on: true time TIME (default: UTC now), both\n"
    "      clocks at true time plus SECONDS, the RTC gaining PPM millionths (the\n"
    "      DOS clock as the RTC unless --dos-drift; the RTC while off or asleep\n"
    "      as while on unless --off-drift); --rtc-kind models what the RTC's\n"
    "      chip does with its second on a setting, which skewadj then learns;\n"
    "      --temperature gives the board a sensor that reads C degrees Celsius\n"
    "  advance PATH DURATION\n"
    "      move true time on by DURATION, each clock by its own rate (the RTC\n"
    "      at the off drift while the PC is off or asleep, the DOS clock stopped)\n"
    "  set PATH [--rtc TIME] [--dos TIME] [--drift PPM] [--dos-drift PPM]\n"
    "           [--stopped yes|no] [--fail rtc-read|rtc-set|dos-set|rtc-count|none]\n"
    "           [--rtc-kind pc|restart|keep] [--off-drift PPM]\n"
    "           [--temperature C|none]\n"
    "      change the PC as told\n"
    "  show PATH\n"
    "      print the true time, both clocks and their errors, and the power\n"
    "      state where the PC is off or asleep\n"
    "  log PATH [--clear]\n"
    "      print every request made of the PC, oldest first; --clear empties it\n"
    "  reboot PATH\n"
    "      start a new boot of the PC at its true time: a new boot id, the time\n"
    "      since boot from zero; the clocks run on\n"
    "  off PATH, on PATH\n"
    "      switch the PC off; switch it on: a new boot, the DOS clock set from\n"
    "      the RTC to the second, as the BIOS sets it\n"
    "  sleep PATH, wake PATH\n"
    "      put the PC to sleep; wake it: the same boot, its time asleep counted,\n"
    "      the DOS clock set from the RTC to the second, as the OS sets it\n"
    "\n"
    "skewadj and skewadj-status refuse to run on a PC that is off or asleep\n"
    "(exit code 7), changing nothing.\n"
    "\n"
    "TIME is YYYY-MM-DD HH:MM:SS[.mmm]. DURATION is a number followed by ms, s, m,\n"
    "h or d (250ms, 90s, 1.5d), at most 3652134d. PPM and SECONDS may be negative\n"
    "and fractional.\n";

// A standard error stream that cannot be written leaves nothing more to tell:
// the exit code still says the run failed.
[[noreturn]] void fail(const std::string& message) {
    static_cast<void>(std::fprintf(stderr, "skewadj-sim: %s\n", message.c_str()));
    // Exiting here means no caller gets control back: a command that fails before save_state drops
    // its changes in memory and writes nothing.
    std::exit(EXIT_ERROR);
}

// Goes through broken-down UTC fields so that the result is on the simulated calendar's own
// millisecond count, whatever epoch the host clock uses.
std::int64_t host_utc_now_ms() {
    timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm broken = {};
    ::gmtime_r(&now.tv_sec, &broken);
    // tm_year counts from 1900 and tm_mon from 0. Nanoseconds are cut, not rounded, so 999999999
    // gives 999 and never an out-of-range 1000.
    sim_datetime time = {broken.tm_year + 1900LL, broken.tm_mon + 1, broken.tm_mday, broken.tm_hour,
                         broken.tm_min, broken.tm_sec, static_cast<int>(now.tv_nsec / 1000000)};
    return sim_ms_from_datetime(&time);
}

// "+2.150": seconds with three decimals and a sign.
std::string error_text(std::int64_t ms) {
    char text[48];
    // The sign is printed apart from the digits because whole seconds alone would lose it: -150
    // splits into 0 and 150 and must read "-0.150". Zero reads "+0.000".
    std::int64_t magnitude = ms < 0 ? -ms : ms;
    static_cast<void>(std::snprintf(text, sizeof text, "%c%lld.%03lld", ms < 0 ? '-' : '+',
                                    static_cast<long long>(magnitude / 1000),
                                    static_cast<long long>(magnitude % 1000)));
    return text;
}

// "41.5", "-3.0": degrees Celsius to the tenth.
std::string temperature_text(std::int16_t tenths) {
    char text[16];
    // Promotion to int lets even the lowest 16-bit value be negated without overflow; -5 becomes
    // "-0.5", keeping its sign though the whole part is 0.
    int magnitude = tenths < 0 ? -tenths : tenths;
    static_cast<void>(std::snprintf(text, sizeof text, "%s%d.%d", tenths < 0 ? "-" : "", magnitude / 10, magnitude % 10));
    return text;
}

// One open simulated PC: open_state fills it, and the command then ends with either save_state or
// a plain sim_unlock of held. The path is kept for later messages and for the save.
struct locked_state {
    const char* path;
    sim_held_file held;
    sim_state state;
};

// Returns only with the file locked and its state read; otherwise the program ends here, so
// callers need no check of their own. The path pointer is kept, not copied.
void open_state(const char* path, locked_state* opened) {
    std::string reason;
    opened->path = path;
    if (!sim_lock_and_read(path, &opened->held, &opened->state, &reason)) {
        fail(std::string(path) + ": " + reason + ".");
    }
}

// Writes the state and gives up the lock, so it must be a command's last use of opened.
void save_state(locked_state* opened) {
    std::string reason;
    int replaced = -1;
    bool saved = sim_save(opened->path, &opened->state, &opened->held, &replaced, &reason);
    // Comes before the test of saved because fail does not return: what sim_save handed back in
    // replaced has to be released whether or not the save worked.
    sim_unlock_replaced(replaced);
    if (!saved) fail(std::string(opened->path) + ": " + reason + ".");
    sim_unlock(&opened->held);
}

// The one command that goes through sim_create instead of open_state, since it builds the whole
// state itself and has no earlier one to read.
int command_new(const sim_arguments* parsed) {
    std::int64_t at_ms = parsed->at_given ? parsed->at_ms : host_utc_now_ms();
    sim_state state = {};
    state.true_ms = at_ms;
    std::int64_t drift = parsed->drift_uppm;
    // Both clocks are anchored at the starting true time with the offset already in their reading,
    // so drift begins to add up only from there. An offset of 2.5 seconds starts each clock at
    // at_ms + 2500.
    state.rtc = {at_ms + parsed->offset_ms, 0, at_ms, drift, false};
    state.dos = {at_ms + parsed->offset_ms, 0, at_ms, parsed->dos_drift_given ? parsed->dos_drift_uppm : drift, false};
    state.fail = SIM_FAIL_NONE;
    state.boot_number = 1;
    state.boot_true_ms = at_ms;
    state.chip = parsed->chip;
    state.power = SIM_POWER_ON;
    state.off_drift_given = parsed->off_drift_given;
    state.off_drift_uppm = parsed->off_drift_uppm;
    state.has_temperature = parsed->temperature_given;
    state.temperature_dc = parsed->temperature_dc;
    // At at_ms no drift has built up yet, so the clocks differ from true time by the offset alone,
    // and the message names that argument.
    if (!sim_state_within_calendar(&state, at_ms)) {
        fail(std::string("offset '") + parsed->offset_text + "' puts the clocks outside the years 1 to 9999.");
    }
    std::string reason;
    if (!sim_create(parsed->path, &state, &reason)) fail(std::string(parsed->path) + ": " + reason + ".");
    return EXIT_OK;
}

int command_advance(const sim_arguments* parsed) {
    locked_state opened = {};
    open_state(parsed->path, &opened);
    // Each clock reads from its anchor, so moving true time moves every clock
    // by its rate; none of them may pass the calendar's end.
    std::int64_t duration = parsed->duration_ms;
    // Comparing with the room left avoids adding first, which could overflow; the sum in the
    // second test is formed only once the first has passed. With 1000 ms left, 1000 gets through
    // to the second test and 1001 is refused.
    if (duration > SIM_LAST_MS - opened.state.true_ms ||
        !sim_state_within_calendar(&opened.state, opened.state.true_ms + duration)) {
        fail(std::string("advance ") + parsed->duration_text + " goes past the year " + std::to_string(SIM_LAST_YEAR) +
             ".");
    }
    // Only true time is stored anew. The clocks keep their anchors, and sim_clock_ms works out
    // their readings from the longer span.
    opened.state.true_ms += duration;
    save_state(&opened);
    return EXIT_OK;
}

// Applies the options in the order given, all at the same true time, and saves once at the end, so
// when an option is repeated the later one wins.
int command_set(const sim_arguments* parsed) {
    locked_state opened = {};
    open_state(parsed->path, &opened);
    sim_state* state = &opened.state;
    std::int64_t now = state->true_ms;
    for (const sim_setting& setting : parsed->settings) {
        switch (setting.kind) {
            case SIM_SET_RTC:
                sim_clock_set(&state->rtc, now, setting.value, 0);
                break;
            case SIM_SET_DOS:
                sim_clock_set(&state->dos, now, setting.value, 0);
                break;
            case SIM_SET_DRIFT:
                // Both RTC rates go through the power functions with the whole state, because
                // which of them the RTC runs at depends on whether the PC is on.
                sim_power_set_running_drift(state, setting.value);
                break;
            case SIM_SET_OFF_DRIFT:
                sim_power_set_off_drift(state, setting.value);
                break;
            case SIM_SET_TEMPERATURE:
                // The value none arrives with given false and so takes the sensor away; otherwise
                // the value is in tenths, 41.5 degrees being 415.
                state->has_temperature = setting.given;
                state->temperature_dc = static_cast<std::int16_t>(setting.value);
                break;
            case SIM_SET_DOS_DRIFT:
                // The reading so far must be fixed at the old rate first, or the new drift would
                // reach back to the old anchor: 100 ppm over the past 10 days would make the clock
                // jump by 86.4 seconds.
                sim_clock_reanchor(&state->dos, now);
                state->dos.drift_uppm = setting.value;
                break;
            case SIM_SET_STOPPED:
                // Re-anchored while the old flag still holds, so a clock being stopped keeps its
                // present reading and one being restarted does not count the time it stood still.
                sim_clock_reanchor(&state->rtc, now);
                state->rtc.stopped = setting.value != 0;
                break;
            case SIM_SET_FAIL:
                // The state holds a single fault, so a new one replaces the one before.
                state->fail = setting.fault;
                break;
            case SIM_SET_RTC_KIND:
                state->chip = setting.chip;
                break;
        }
    }
    save_state(&opened);
    return EXIT_OK;
}

int command_show(const sim_arguments* parsed) {
    locked_state opened = {};
    open_state(parsed->path, &opened);
    const sim_state* state = &opened.state;
    // Both readings are taken at the same true time, so each error below is the reading minus the
    // truth: a clock that is ahead by 2150 ms shows "+2.150".
    std::int64_t rtc = sim_clock_ms(&state->rtc, state->true_ms);
    std::int64_t dos = sim_clock_ms(&state->dos, state->true_ms);
    std::printf("true %s\n", sim_time_text(state->true_ms).c_str());
    std::printf("rtc %s\n", sim_time_text(rtc).c_str());
    std::printf("dos %s\n", sim_time_text(dos).c_str());
    std::printf("rtc-error %s\n", error_text(rtc - state->true_ms).c_str());
    std::printf("dos-error %s\n", error_text(dos - state->true_ms).c_str());
    std::printf("rtc-state %s\n", state->rtc.stopped ? "stopped" : "running");
    // This line and the two after it appear only when there is something to tell, so a reader of
    // the output must accept their absence.
    if (state->chip != RTC_CHIP_UNKNOWN) std::printf("rtc-kind %s\n", rtc_chip_name(state->chip));
    if (state->power != SIM_POWER_ON) std::printf("power %s\n", sim_power_name(state->power));
    if (state->has_temperature) std::printf("temperature %s\n", temperature_text(state->temperature_dc).c_str());
    sim_unlock(&opened.held);
    return EXIT_OK;
}

int command_log(const sim_arguments* parsed) {
    locked_state opened = {};
    open_state(parsed->path, &opened);
    for (const sim_log_entry& entry : opened.state.log) std::printf("%s\n", sim_log_line(&entry).c_str());
    // Flushed before the log is cleared: if the write fails, the program ends here and the entries
    // stay in the state file.
    if (std::fflush(stdout) != 0) fail("cannot write the log.");
    if (!parsed->clear) {
        sim_unlock(&opened.held);
        return EXIT_OK;
    }
    opened.state.log.clear();
    save_state(&opened);
    return EXIT_OK;
}

int command_reboot(const sim_arguments* parsed) {
    locked_state opened = {};
    open_state(parsed->path, &opened);
    sim_state* state = &opened.state;
    // A reboot needs a running PC. Both refusals come before any change, and each names the
    // command that applies instead.
    if (state->power == SIM_POWER_OFF) fail(std::string(parsed->path) + ": the PC is off: on switches it on.");
    if (state->power == SIM_POWER_ASLEEP) fail(std::string(parsed->path) + ": the PC is asleep: wake wakes it.");
    ++state->boot_number;
    // Time since boot counts from here, and the sleep total of the earlier boot is zeroed with it
    // so that it is not carried into the new one. Neither clock is touched.
    state->boot_true_ms = state->true_ms;
    state->asleep_ms = 0;
    save_state(&opened);
    return EXIT_OK;
}

// off, on, sleep and wake, at the PC's true time.
int command_power(const sim_arguments* parsed) {
    struct power_command {
        sim_command_kind kind;
        sim_power_command command;
    };
    constexpr power_command commands[] = {{SIM_OFF, SIM_POWER_SWITCH_OFF},
                                          {SIM_ON, SIM_POWER_SWITCH_ON},
                                          {SIM_SLEEP, SIM_POWER_SLEEP},
                                          {SIM_WAKE, SIM_POWER_WAKE}};
    // Only a starting value: main sends just the four kinds in the table here, so the loop always
    // replaces it.
    sim_power_command command = SIM_POWER_SWITCH_OFF;
    for (const power_command& candidate : commands) {
        if (candidate.kind == parsed->command) command = candidate.command;
    }
    locked_state opened = {};
    open_state(parsed->path, &opened);
    const char* refusal = "";
    // The refusal text completes a sentence that begins with "the PC". Failing here skips the
    // save, so the stored power state stays as it was.
    if (!sim_power_change(&opened.state, command, &refusal)) {
        fail(std::string(parsed->path) + ": the PC " + refusal + ".");
    }
    save_state(&opened);
    return EXIT_OK;
}

}  // namespace

int main(int argc, char** argv) {
    sim_arguments parsed = {};
    std::string message;
    if (!sim_parse_arguments(argc, argv, &parsed, &message)) fail(message);
    if (parsed.command == SIM_HELP) {
        // The text may sit in the buffer after fputs succeeds, so the flush is what brings out an
        // error such as a full disk.
        if (std::fputs(USAGE, stdout) == EOF || std::fflush(stdout) != 0) fail("cannot write the standard output.");
        return EXIT_OK;
    }
    if (parsed.command == SIM_USAGE) {
        static_cast<void>(std::fputs(USAGE, stderr));
        return EXIT_ERROR;
    }
    struct command {
        sim_command_kind kind;
        int (*run)(const sim_arguments*);
    };
    // Help and usage are absent because they have returned by now; the four power commands share
    // one function, which looks at the kind again.
    constexpr command commands[] = {{SIM_NEW, command_new},   {SIM_ADVANCE, command_advance}, {SIM_SET, command_set},
                                    {SIM_SHOW, command_show}, {SIM_LOG, command_log},
                                    {SIM_REBOOT, command_reboot}, {SIM_OFF, command_power},
                                    {SIM_ON, command_power},      {SIM_SLEEP, command_power},
                                    {SIM_WAKE, command_power}};
    int code = EXIT_ERROR;
    for (const command& candidate : commands) {
        if (candidate.kind == parsed.command) code = candidate.run(&parsed);
    }
    // The commands do not check their own printf calls; an error from any of them is caught here
    // and turns a finished command into a failed run, even if its state is already saved.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) fail("cannot write the standard output.");
    return code;
}
