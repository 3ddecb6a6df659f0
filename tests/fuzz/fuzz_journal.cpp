// Any bytes as the journal beside a valid information file. Each line the
// journal reader takes is written again, and the text written reads back to
// the same text. Then an automatic run on a simulated PC: it ends with a
// documented exit code and leaves a journal the reader takes whole, or, where
// it cannot tell whether a step was made, every file as it was; when the
// journal holds no pending intent and no two rates adopted, the record and
// the PC end exactly as after the same run with no journal at all, whatever
// else the journal held.
#include <cstdint>
#include <string>
#include <unistd.h>

#include "cli/command_line.h"
#include "journal/journal_file.h"
#include "journal/read_journal_line.h"
#include "journal/write_journal_line.h"
#include "machine/machine_ops.h"
#include "machine/sim/sim_calendar.h"
#include "machine/sim/sim_state.h"
#include "machine/sim/sim_state_slots.h"
#include "run/exit_codes.h"
#include "runtime/stream.h"

#include "support/run_to_exit.h"
#include "support/work_files.h"

namespace {

std::string inf_path;
std::string journal_path;
std::string probe_inf_path;
std::string probe_journal_path;
std::string line_path;
std::string pc_path;
std::string pc_text;
std::string inf_text;
std::string inf_after;
std::string pc_after;

// An hour after midnight, 2.5 s owed: the run steps both clocks.
std::string sample_pc() {
    sim_state state = {};
    sim_parse_time("2026-12-31 01:00:00.588", &state.true_ms);
    state.rtc = {state.true_ms, 0, state.true_ms, 0, false};
    state.dos = {state.true_ms + 500, 0, state.true_ms, 0, false};
    state.fail = SIM_FAIL_NONE;
    state.boot_true_ms = state.true_ms - 3600000;
    sim_slot_place place = {};
    return sim_slots_new_file(&state, 1, &place);
}

void automatic_run(void*) {
    machine_use(sim_machine(pc_path.c_str()));
    run_operation(OP_ADJUST, 0, inf_path.c_str());
}

// The line as the writer writes it, without its line end.
std::string written(const journal_line* line) {
    stream* file = stream_open(line_path.c_str(), "w");
    if (file == nullptr) fuzz_fail("no file for a line");
    write_journal_line(line, file);
    close_file_streams(nullptr);
    std::string text = read_bytes(line_path);
    fuzz_check(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0, "a line not ended by CR LF");
    return text.substr(0, text.size() - 2);
}

void check_lines(const std::uint8_t* data, std::size_t size) {
    std::string line;
    for (std::size_t at = 0; at <= size; ++at) {
        if (at < size && data[at] != '\n') {
            if (data[at] != '\r') line += static_cast<char>(data[at]);
            if (line.size() > JOURNAL_LINE_MAX) return;
            continue;
        }
        journal_line parsed = {};
        if (line.find('\0') == std::string::npos && read_journal_line(line.c_str(), &parsed) &&
            parsed.kind != JOURNAL_UNKNOWN) {
            std::string once = written(&parsed);
            journal_line again = {};
            fuzz_check(read_journal_line(once.c_str(), &again), "a written line does not read back");
            fuzz_check(written(&again) == once, "a written line reads back to another");
        }
        line.clear();
    }
}

// Whether the journal holds an intent still pending, as a run would find it.
bool pending_intent(const std::uint8_t* data, std::size_t size) {
    write_bytes(probe_journal_path, data, size);
    journal_state journal = {};
    journal_open(probe_inf_path.c_str(), false, &journal);
    bool pending = journal.has_pending;
    journal_close(&journal);
    return pending;
}

// Whether the journal's lines leave two rates adopted: the last rate line
// carrying them, no reset, install or rate line of one rate after it.
bool two_rates_adopted(const std::uint8_t* data, std::size_t size) {
    bool adopted = false;
    std::string line;
    for (std::size_t at = 0; at <= size; ++at) {
        if (at < size && data[at] != '\n') {
            if (data[at] != '\r') line += static_cast<char>(data[at]);
            continue;
        }
        journal_line parsed = {};
        if (line.size() <= JOURNAL_LINE_MAX && line.find('\0') == std::string::npos &&
            read_journal_line(line.c_str(), &parsed)) {
            if (parsed.kind == JOURNAL_RATE) adopted = parsed.has_rates;
            if (parsed.kind == JOURNAL_RESET || parsed.kind == JOURNAL_INSTALL) adopted = false;
        }
        line.clear();
    }
    return adopted;
}

bool journal_whole() {
    journal_state journal = {};
    std::string kept = read_bytes(journal_path);
    write_bytes(probe_journal_path, kept.data(), kept.size());
    journal_open(probe_inf_path.c_str(), false, &journal);
    bool whole = journal.file != nullptr && !journal.damaged;
    journal_close(&journal);
    return whole && read_bytes(probe_journal_path) == kept;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    runtime_start();
    inf_path = work_path("skewadj.inf");
    journal_path = work_path("skewadj.jnl");
    probe_inf_path = work_path("probe.inf");
    probe_journal_path = work_path("probe.jnl");
    line_path = work_path("line");
    pc_path = work_path("pc");
    pc_text = sample_pc();
    inf_text = "     0.6250000000000\r\n      0.000000000000\r\n            0.000000\r\n"
               "12/31/2026, 00:59:57\r\n12/30/2026, 01:00:00\r\n";
    write_text(inf_path, inf_text);
    write_text(pc_path, pc_text);
    std::remove(journal_path.c_str());
    int code = run_to_exit(automatic_run, nullptr);
    if (code != EXIT_DONE) fuzz_fail("the run without a journal failed");
    inf_after = read_bytes(inf_path);
    pc_after = read_bytes(pc_path);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_lines(data, size);
    bool pending = pending_intent(data, size);
    write_text(inf_path, inf_text);
    write_text(pc_path, pc_text);
    std::remove((work_path("skewadj.bad")).c_str());
    write_bytes(journal_path, data, size);

    int code = run_to_exit(automatic_run, nullptr);
    if (!pending && two_rates_adopted(data, size)) {
        fuzz_check(code == EXIT_DONE, "a journal with two rates adopted made the run fail");
    } else if (!pending) {
        fuzz_check(code == EXIT_DONE, "a journal without an intent made the run fail");
        fuzz_check(read_bytes(inf_path) == inf_after, "a journal without an intent changed the record");
        fuzz_check(read_bytes(pc_path) == pc_after, "a journal without an intent changed the clocks");
    } else {
        fuzz_check(code == EXIT_DONE || code == EXIT_UNKNOWN_STEP, "settling an intent ended the run otherwise");
    }
    if (code == EXIT_UNKNOWN_STEP) {
        // A run that cannot tell changes no file, a damaged journal included.
        fuzz_check(read_bytes(inf_path) == inf_text, "a refusal changed the record");
        fuzz_check(read_bytes(journal_path) == std::string(reinterpret_cast<const char*>(data), size) &&
                       ::access(work_path("skewadj.bad").c_str(), F_OK) != 0,
                   "a refusal changed the journal");
        return 0;
    }
    fuzz_check(journal_whole(), "the run left a journal the reader does not take whole");
    return 0;
}
