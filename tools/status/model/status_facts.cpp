/*
 * Takes one snapshot of the information file and the machine's clocks, and derives the report's
 * plain figures from it. The file comes first, then the RTC's timescale and the kernel's state,
 * and last, when asked for, the RTC's reading with the boot and offset that belong beside it. A
 * failure returns at once, leaving the later known flags false.
 */
#include "model/status_facts.h"

#include <cmath>
#include <ctime>

#include "infofile/read_inf_record.h"
#include "machine/machine_ops.h"
#include "model/rtc_chips.h"
#include "runtime/stream.h"
#include "timecal/elapsed_seconds.h"
#include "timecal/read_rtc_tm.h"

namespace {

constexpr const char* RTC_STOPPED = "Real-time clock is not running.\n";

}  // namespace

int gather_status_facts(const char* inf_file, bool read_clock, status_facts* facts, const char** failure) {
    *facts = {};
    facts->inf_file = inf_file;
    stream* file = stream_open(inf_file, "r");
    if (file == nullptr || stream_lock_shared(file) != 0) return FACTS_NO_FILE;
    if (!read_inf_record(file, &facts->record)) return FACTS_INVALID_FILE;
    read_rtc_chips(inf_file, &facts->chips);

    if (machine_rtc_keeps_local(&facts->rtc_local) != MACHINE_OK) {
        *failure = machine_failure_text();
        return FACTS_MACHINE;
    }
    // Neither answer is essential: a failure here only leaves its known flag false, while an
    // unknown timescale above ends the gathering.
    int asked = machine_clock_synchronised(&facts->synchronised);
    facts->sync_known = asked == MACHINE_OK;
    facts->slew_known = machine_slew_remaining(&facts->slew_left) == MACHINE_OK;
    if (!read_clock) return FACTS_DONE;

    std::int16_t outcome = read_rtc_tm(&facts->now);
    if (outcome != CLOCK_OK) {
        *failure = outcome == CLOCK_STOPPED ? RTC_STOPPED : machine_failure_text();
        return FACTS_MACHINE;
    }
    facts->clock_read = true;
    facts->boot_known = machine_boot_time(facts->boot_id, JOURNAL_BOOT_ID_SIZE, &facts->uptime_ms, &facts->asleep_ms) ==
                        MACHINE_OK;

    // Three outcomes: MACHINE_OK gives an offset, MACHINE_FAILED ends with the failure's text, and
    // any other leaves the offset unknown but the facts done.
    int measured = machine_rtc_offset(OFFSET_AT_TICK, &facts->rtc_minus_system);
    if (measured == MACHINE_FAILED) {
        *failure = machine_failure_text();
        return FACTS_MACHINE;
    }
    facts->offset_known = measured == MACHINE_OK;
    return FACTS_DONE;
}

tm calendar_of(double seconds, bool local) {
    // A bare cast would round towards zero: -0.5 must give second -1, not 0.
    std::time_t whole = static_cast<std::time_t>(std::floor(seconds));
    tm broken = {};
    if (local) {
        localtime_r(&whole, &broken);
    } else {
        gmtime_r(&whole, &broken);
    }
    return broken;
}

double epoch_seconds(const time_record* time, bool local) {
    tm broken = {};
    broken.tm_year = time->tm_year;
    broken.tm_mon = time->tm_mon;
    broken.tm_mday = time->tm_mday;
    broken.tm_hour = time->tm_hour;
    broken.tm_min = time->tm_min;
    broken.tm_sec = time->tm_sec;
    // With -1, mktime decides from the zone's rules whether summer time holds; 0 would shift
    // summer readings by an hour.
    broken.tm_isdst = -1;
    return static_cast<double>(local ? mktime(&broken) : timegm(&broken));
}

void derive_status_figures(const status_facts* facts, status_figures* figures) {
    const inf_record& record = facts->record;
    figures->factor_ppm = record.adj_factor * 1e6;
    figures->factor_seconds_per_day = record.adj_factor * SECONDS_PER_DAY;
    const time_record* until = facts->clock_read ? &facts->now : &record.last_adjust;
    figures->calibration_seconds = elapsed_seconds(&record.base_time, until);
    // Half a second over ten days, 864000 s, gives about 5.8e-7, or 0.58 ppm. An empty or negative
    // period gives 0 instead of a division by zero.
    figures->factor_uncertainty =
        figures->calibration_seconds > 0.0 ? HAND_CORRECTION_ERROR / figures->calibration_seconds : 0.0;
    figures->since_adjustment = facts->clock_read ? elapsed_seconds(&record.last_adjust, &facts->now) : 0.0;
}
