// Any bytes as a simulated PC's state file. A state the reader takes is
// written to a new file that gives it back, and skewadj runs on it: an automatic
// adjustment, a reset and an hour forward, in turn, over a valid information
// file. Each run ends with a documented exit code, never calls that file
// invalid or missing, leaves a file the reader takes when it succeeds, and
// leaves a state that loads; on a PC that is off or asleep it changes
// neither file.
#include <cstdint>
#include <string>

#include "cli/command_line.h"
#include "infofile/read_inf_record.h"
#include "machine/machine_ops.h"
#include "machine/sim/sim_state.h"
#include "machine/sim/sim_state_slots.h"
#include "machine/sim/sim_state_text.h"
#include "run/exit_codes.h"
#include "runtime/stream.h"

#include "support/reader_takes.h"
#include "support/run_to_exit.h"
#include "support/work_files.h"

namespace {

std::string inf_path;
std::string pc_path;

/* 23 ppm learned over a period that began in 2000 */
constexpr const char* INF_TEXT =
    "     2.300000000e-05\r\n"
    "                0.25\r\n"
    "                  42\r\n"
    "01/01/2000, 00:00:00\r\n"
    "01/01/2000, 00:00:00\r\n";

void run(void* op_code) {
    machine_use(sim_machine(pc_path.c_str()));
    run_operation(*static_cast<std::int16_t*>(op_code), 0, inf_path.c_str());
}

void check_run(std::int16_t op_code) {
    std::string pc_before = read_bytes(pc_path);
    std::string inf_before = read_bytes(inf_path);
    int code = run_to_exit(run, &op_code);
    fuzz_check((code >= EXIT_DONE && code <= EXIT_WRITE) || code == EXIT_POWERED_DOWN,
               "the run ended with an undocumented exit code");
    if (code == EXIT_POWERED_DOWN) {
        fuzz_check(read_bytes(pc_path) == pc_before && read_bytes(inf_path) == inf_before,
                   "a run refused on a PC that is down changed a file");
    }
    fuzz_check(code != EXIT_INVALID_FILE && code != EXIT_NO_FILE, "the run refused a valid information file");
    if (code == EXIT_DONE) fuzz_check(reader_takes(inf_path), "a run that succeeded left a file the reader refuses");
    sim_state state = {};
    sim_slot_place place = {};
    std::string reason;
    fuzz_check(sim_slots_parse(read_bytes(pc_path), &state, &place, &reason), "the run left a PC that does not load");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    runtime_start();
    inf_path = work_path("skewadj.inf");
    pc_path = work_path("pc");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(data, data + size);
    sim_state state = {};
    sim_slot_place place = {};
    std::string reason;
    if (!sim_slots_parse(text, &state, &place, &reason)) {
        fuzz_check(!reason.empty() && reason.find('\n') == std::string::npos, "a refusal without a one-line reason");
        return 0;
    }
    std::string written = sim_slots_new_file(&state, place.sequence + 1, &place);
    sim_state again = {};
    fuzz_check(sim_slots_parse(written, &again, &place, &reason),
               "a state taken is written as a file the reader refuses");
    fuzz_check(sim_state_body_text(&again) == sim_state_body_text(&state), "a state taken does not keep its text");

    write_text(pc_path, text);
    write_text(inf_path, INF_TEXT);
    check_run(OP_ADJUST);
    check_run(OP_RESET);
    check_run(OP_HOUR_FORWARD);
    return 0;
}
