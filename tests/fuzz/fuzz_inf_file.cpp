// Any bytes as the information file (Ctrl-Z, NUL, CR and 8-bit bytes
// included), read through the real stream layer, then an automatic run on a
// simulated PC over the same file. The run ends with a documented exit code;
// it calls the file invalid whenever the reader refuses it, and then changes
// neither the file nor the clocks; a run that succeeds leaves a file the
// reader takes; and the PC's state always loads afterwards.
#include <cstdint>
#include <string>

#include "cli/command_line.h"
#include "infofile/read_inf_record.h"
#include "machine/clock_requests.h"
#include "machine/machine_ops.h"
#include "machine/sim/sim_calendar.h"
#include "machine/sim/sim_state.h"
#include "machine/sim/sim_state_slots.h"
#include "run/exit_codes.h"
#include "runtime/stream.h"

#include "support/reader_takes.h"
#include "support/run_to_exit.h"
#include "support/work_files.h"

namespace {

std::string inf_path;
std::string pc_path;
std::string pc_text;

// Half a minute before midnight, the RTC 2.15 s ahead and gaining 23 ppm, so
// that small steps cross the date and large ones cross months and years.
std::string sample_pc() {
    sim_state state = {};
    sim_parse_time("2026-12-31 23:59:30.588", &state.true_ms);
    state.rtc = {state.true_ms + 2150, 0, state.true_ms, 23000000, false};
    state.dos = {state.true_ms + 2650, 0, state.true_ms, 23000000, false};
    state.fail = SIM_FAIL_NONE;
    sim_slot_place place = {};
    return sim_slots_new_file(&state, 1, &place);
}

void automatic_run(void*) {
    machine_use(sim_machine(pc_path.c_str()));
    run_operation(OP_ADJUST, 0, inf_path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    runtime_start();
    inf_path = work_path("skewadj.inf");
    pc_path = work_path("pc");
    pc_text = sample_pc();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    write_bytes(inf_path, data, size);
    write_text(pc_path, pc_text);
    bool taken = reader_takes(inf_path);

    int code = run_to_exit(automatic_run, nullptr);
    fuzz_check(code >= EXIT_DONE && code <= EXIT_WRITE, "the run ended with an undocumented exit code");
    fuzz_check(taken || code == EXIT_INVALID_FILE, "the run took a file the reader refuses");
    std::string after = read_bytes(inf_path);
    if (code == EXIT_INVALID_FILE) {
        fuzz_check(after == std::string(data, data + size), "a refused file was changed");
        sim_state state = {};
        sim_slot_place place = {};
        std::string reason;
        sim_slots_parse(read_bytes(pc_path), &state, &place, &reason);
        bool set_any = false;
        for (const sim_log_entry& entry : state.log) set_any = set_any || !is_rtc_reading(entry.service);
        fuzz_check(!set_any, "a refused file moved the clocks");
    }
    if (code == EXIT_DONE) fuzz_check(reader_takes(inf_path), "a run that succeeded left a file the reader refuses");
    sim_state state = {};
    sim_slot_place place = {};
    std::string reason;
    fuzz_check(sim_slots_parse(read_bytes(pc_path), &state, &place, &reason), "the run left a PC that does not load");
    return 0;
}
