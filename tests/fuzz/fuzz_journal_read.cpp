// Any bytes as a journal, read by journal_open and by the reader as it stood
// when it converted every line (support/reference_journal_read.h): the same
// outcome, whole, begun again or damaged, and, where the journal is taken,
// the same last line, pending intent and totals to the bit. A damaged one is
// left as it was until a line is written; then it is kept aside as it was
// and the new journal holds the lines the reference reads whole, then that
// line. A journal that begins with its version line is read a second time
// with its lines moved on by lines of a kind not known, so that they meet
// the stream buffer's end and the loans' limit at every place.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "journal/journal_file.h"
#include "runtime/stream.h"

#include "support/reference_journal_read.h"
#include "support/work_files.h"

namespace {

std::string inf_path;
std::string journal_path;
std::string bad_path;

struct reference_result {
    reference_journal::read_outcome outcome;
    journal_state journal;
};

reference_result read_by_reference(const std::string& bytes) {
    write_bytes(journal_path, bytes.data(), bytes.size());
    reference_result result = {};
    stream* file = stream_open(journal_path.c_str(), "r+b");
    if (file == nullptr) fuzz_fail("the reference cannot open the journal");
    result.outcome = reference_journal::read_through(file, &result.journal);
    stream_close(file);
    return result;
}

bool same_bits(double left, double right) { return std::memcmp(&left, &right, sizeof left) == 0; }

bool same_line(const journal_line& left, const journal_line& right) {
    return left.kind == right.kind && left.reading.tm_year == right.reading.tm_year &&
           left.reading.tm_mon == right.reading.tm_mon && left.reading.tm_mday == right.reading.tm_mday &&
           left.reading.tm_hour == right.reading.tm_hour && left.reading.tm_min == right.reading.tm_min &&
           left.reading.tm_sec == right.reading.tm_sec && left.reading.tm_wday == right.reading.tm_wday &&
           left.reading.tm_yday == right.reading.tm_yday && left.phase_ms == right.phase_ms &&
           left.step == right.step && left.has_record == right.has_record && same_bits(left.factor, right.factor) &&
           same_bits(left.residue, right.residue) && same_bits(left.total, right.total) && left.runs == right.runs &&
           left.auto_seconds == right.auto_seconds && left.has_boot == right.has_boot &&
           std::strcmp(left.boot_id, right.boot_id) == 0 && left.uptime_ms == right.uptime_ms &&
           left.operation == right.operation && left.has_asleep == right.has_asleep &&
           left.asleep_ms == right.asleep_ms && left.has_temperature == right.has_temperature &&
           left.temperature_dc == right.temperature_dc && left.has_rates == right.has_rates &&
           same_bits(left.rate_difference, right.rate_difference) && same_bits(left.share_off, right.share_off);
}

// The new journal a damaged one is begun again as, before the line written.
std::string begun_again(const std::string& bytes) {
    write_bytes(journal_path, bytes.data(), bytes.size());
    stream* file = stream_open(journal_path.c_str(), "r+b");
    if (file == nullptr) fuzz_fail("the reference cannot open the journal");
    std::string kept = "skewadj journal 2\r\n";
    reference_journal::whole_lines(file, [&kept](const char* text) { kept += std::string(text) + "\r\n"; });
    stream_close(file);
    return kept;
}

// A damaged journal opened: left as it was until a line is written.
void check_kept_aside(const std::string& bytes, journal_state* journal) {
    std::string want = begun_again(bytes);
    write_bytes(journal_path, bytes.data(), bytes.size());
    journal_open(inf_path.c_str(), false, journal);
    fuzz_check(read_bytes(journal_path) == bytes, "a damaged journal changed as it was opened");
    fuzz_check(::access(bad_path.c_str(), F_OK) != 0, "a damaged journal was kept aside as it was opened");
    journal_line line = {};
    line.kind = JOURNAL_HOUR;
    line.reading.tm_year = 93;
    line.reading.tm_mday = 1;
    line.step = 3600;
    journal_append(journal, &line);
    journal_close(journal);
    close_file_streams(nullptr);
    fuzz_check(read_bytes(bad_path) == bytes, "the damaged journal was not kept aside as it was");
    std::string now = read_bytes(journal_path);
    fuzz_check(now.compare(0, want.size(), want) == 0, "the new journal does not begin with the whole lines");
    std::string appended = now.substr(want.size());
    fuzz_check(appended.compare(0, 5, "hour ") == 0 && appended.find('\n') == appended.size() - 1,
               "the new journal holds more than the whole lines and the line written");
}

void compare(const std::string& bytes) {
    reference_result expected = read_by_reference(bytes);
    write_bytes(journal_path, bytes.data(), bytes.size());
    std::remove(bad_path.c_str());
    journal_state journal = {};
    journal_open(inf_path.c_str(), false, &journal);
    bool damaged = journal.damaged;
    journal_state taken = journal;
    journal_close(&journal);
    close_file_streams(nullptr);
    fuzz_check(damaged == (expected.outcome == reference_journal::READ_DAMAGED), "damaged otherwise");
    if (damaged) {
        check_kept_aside(bytes, &journal);
        return;
    }
    // A journal read as empty has no bytes and gets its version line; one
    // read whole is left as it was.
    bool unchanged = read_bytes(journal_path) == bytes;
    fuzz_check(unchanged || (expected.outcome == reference_journal::READ_EMPTY && bytes.empty()),
               "begun again otherwise");
    const journal_state& want = expected.journal;
    fuzz_check(taken.has_last == want.has_last, "a last line otherwise");
    fuzz_check(!want.has_last || same_line(taken.last, want.last), "another last line");
    fuzz_check(taken.has_pending == want.has_pending, "a pending intent otherwise");
    fuzz_check(!want.has_pending || same_line(taken.pending, want.pending), "another pending intent");
    fuzz_check(taken.runs == want.runs && taken.auto_seconds == want.auto_seconds, "other totals");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    runtime_start();
    inf_path = work_path("skewadj.inf");
    journal_path = work_path("skewadj.jnl");
    bad_path = work_path("skewadj.bad");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    compare(bytes);
    // Lines of a kind not known, passed over, put after the version line
    // move the rest by a count the last byte and the size choose.
    constexpr std::size_t version_size = 19;
    if (size == 0 || (bytes.compare(0, version_size, "skewadj journal 1\r\n") != 0 &&
                      bytes.compare(0, version_size, "skewadj journal 2\r\n") != 0)) {
        return 0;
    }
    std::size_t shift = (static_cast<std::size_t>(data[size - 1]) << 2U | (size & 3U)) + 2U;
    std::string moved = bytes.substr(0, version_size);
    while (shift > 0) {
        std::size_t line = shift > 150 ? 150 : shift;
        if (shift - line == 1) --line;
        if (line == 2) {
            moved += "x\n";
        } else {
            moved += "x" + std::string(line - 3, 'y') + "\r\n";
        }
        shift -= line;
    }
    compare(moved + bytes.substr(version_size));
    return 0;
}
