/*
 * Settings are held in a small static array as they are made, the newest entry is amended once its
 * tick is placed or the boundary after it is judged, and the whole array is appended to the trace
 * file in one pass. Placing and judging therefore have to come after the keeping and before the
 * writing, which empties the array. The array and its count are plain shared state without a lock,
 * so the calls belong on one thread.
 */
#include "machine/host/host_setting_trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "machine/host/host_priority_refusal.h"

namespace {

/* an automatic run sets the time, and across midnight the date too */
constexpr int KEPT_SETTINGS = 4;
constexpr int LINE_SIZE = 400;

host_setting_record kept[KEPT_SETTINGS];
int kept_count;

// An empty value counts as unset.
const char* trace_path() {
    const char* path = std::getenv("SKEWADJ_HOST_TRACE");
    return path != nullptr && *path != '\0' ? path : nullptr;
}

/* a trace that cannot be written is no fault of the run's */
bool write_line(int descriptor, const char* line, int length) {
    // A short write fails just as an error does, so that the caller stops instead of adding to a
    // torn line.
    return length > 0 && write(descriptor, line, static_cast<std::size_t>(length)) == length;
}

}  // namespace

bool host_trace_wanted() { return trace_path() != nullptr; }

void host_keep_setting(const host_setting_record* record) {
    if (kept_count < KEPT_SETTINGS) kept[kept_count++] = *record;
}

// Only the pointers are stored, so both texts must last until host_write_trace. The verdict alone
// decides whether the pair is printed, so a chip has to come with it.
void host_trace_judged(const char* chip, const char* verdict, std::int64_t error_ns) {
    if (kept_count == 0) return;
    host_setting_record& record = kept[kept_count - 1];
    record.chip = chip;
    record.verdict = verdict;
    record.error_ns = error_ns;
}

void host_trace_placed(std::int64_t after_ns, std::int64_t placed_ns) {
    if (kept_count == 0) return;
    host_setting_record& record = kept[kept_count - 1];
    record.after_ns = after_ns;
    record.placed_ns = placed_ns;
}

void host_write_trace() {
    int count = kept_count;
    // Emptied ahead of the early returns, so that the settings are forgotten even when no trace is
    // wanted or the file does not open.
    kept_count = 0;
    const char* path = trace_path();
    if (path == nullptr || count == 0) return;
    int descriptor = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (descriptor < 0) return;
    for (int index = 0; index < count; ++index) {
        const host_setting_record& record = kept[index];
        char line[LINE_SIZE];
        if (record.priority_refusal != 0) {
            host_describe_priority_refusal(record.priority_refusal, line, sizeof line);
            if (!write_line(descriptor, line, static_cast<int>(std::strlen(line)))) break;
        }
        int length = std::snprintf(
            line, sizeof line,
            "setting tick_ns=%lld after_ns=%lld placed_ns=%lld moment_ns=%lld late_ns=%lld read_cost_ns=%lld "
            "allowance_ns=%lld woke_ns=%lld set_ns=%lld raised=%d locked=%d\n",
            static_cast<long long>(record.tick_ns), static_cast<long long>(record.after_ns),
            static_cast<long long>(record.placed_ns), static_cast<long long>(record.moment_ns),
            static_cast<long long>(record.late_ns), static_cast<long long>(record.read_cost_ns),
            static_cast<long long>(record.allowance_ns), static_cast<long long>(record.woke_ns),
            static_cast<long long>(record.set_ns), record.raised ? 1 : 0, record.locked ? 1 : 0);
        if (length <= 0 || length >= LINE_SIZE) continue;
        if (record.verdict != nullptr) {
            // Starts on the newline already written, to keep one line per setting. With length 300
            // it writes from index 299 with 101 bytes of room, and 60 characters more make the
            // length 359, the new newline included.
            int judged = std::snprintf(line + length - 1, sizeof line - static_cast<std::size_t>(length) + 1,
                                       " chip=%s verdict=%s error_ns=%lld\n", record.chip, record.verdict,
                                       static_cast<long long>(record.error_ns));
            if (judged <= 0 || judged >= LINE_SIZE - length + 1) continue;
            length += judged - 1;
        }
        /* the rest is not tried */
        if (!write_line(descriptor, line, length)) break;
    }
    close(descriptor);
}
