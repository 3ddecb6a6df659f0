// Any argument vector for skewadj-sim, split from the input at NUL bytes. The
// reader refuses with a message (a sentence, which may quote an argument), or
// gives a command whose every value is one the simulated PC can hold.
#include <cstdint>
#include <string>
#include <vector>

#include "machine/sim/sim_calendar.h"
#include "machine/sim/sim_clock.h"
#include "sim_arguments.h"

#include "support/argument_vector.h"
#include "support/work_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The bytes "a", NUL, "b" give argc 3, the program's name first; an empty input gives argc 1,
    // the name alone.
    argument_vector arguments("skewadj-sim", data, size);

    sim_arguments parsed = {};
    std::string message;
    if (!sim_parse_arguments(arguments.argc(), arguments.argv.data(), &parsed, &message)) {
        fuzz_check(!message.empty() && message.back() == '.', "a refusal without its message");
        return 0;
    }
    // These two commands may come without a PATH, so they leave before the check that demands one.
    if (parsed.command == SIM_HELP || parsed.command == SIM_USAGE) return 0;
    fuzz_check(parsed.path != nullptr, "a command without its PATH");
    // Both limits count as in range; the same test serves the drifts of a new PC and those in the
    // settings.
    auto drift_holds = [](std::int64_t uppm) { return uppm >= SIM_DRIFT_MIN_UPPM && uppm <= SIM_DRIFT_MAX_UPPM; };
    if (parsed.command == SIM_NEW) {
        // at_ms is held to the calendar only when at_given says the arguments set it.
        fuzz_check(!parsed.at_given || sim_within_calendar(parsed.at_ms), "a true time outside the calendar");
        fuzz_check(drift_holds(parsed.drift_uppm) && drift_holds(parsed.dos_drift_uppm), "a drift out of range");
    }
    if (parsed.command == SIM_ADVANCE) {
        fuzz_check(parsed.duration_ms >= 0 && parsed.duration_ms <= SIM_LONGEST_DURATION_DAYS * SIM_MS_PER_DAY,
                   "a duration beyond the longest");
        // Starts at -1, which the range check above has ruled out for duration_ms, so a parse that
        // succeeds without storing a value cannot pass. A duration of 90000 is written "90000ms"
        // and must read back as 90000.
        std::int64_t again = -1;
        std::string in_ms = std::to_string(parsed.duration_ms) + "ms";
        fuzz_check(sim_parse_duration(in_ms.c_str(), &again, &message) && again == parsed.duration_ms,
                   "a duration that does not read back in milliseconds");
    }
    // Goes through the settings whatever the command is; kinds other than the two clocks and the
    // two drifts pass unchecked.
    for (const sim_setting& setting : parsed.settings) {
        if (setting.kind == SIM_SET_RTC || setting.kind == SIM_SET_DOS) {
            fuzz_check(sim_within_calendar(setting.value), "a clock set outside the calendar");
        }
        if (setting.kind == SIM_SET_DRIFT || setting.kind == SIM_SET_DOS_DRIFT) {
            fuzz_check(drift_holds(setting.value), "a drift out of range");
        }
    }
    return 0;
}
