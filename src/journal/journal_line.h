// One line of the calibration journal, the history kept beside the
// information file (the same path with the extension .jnl). Text, CR LF line
// ends on every platform, fields separated by one blank:
//
//   skewadj journal 1
//   KIND DATE TIME STEP FACTOR RESIDUE TOTAL RUNS AUTOSECONDS [BOOT UPTIME OP]
//
//   KIND         install, reset, manual, setting, auto, hour, intent, undone,
//                fold, rate, check; a reader passes over a kind it does not know
//   DATE TIME    the RTC's reading the operation worked from,
//                YYYY-MM-DD HH:MM:SS.mmm; for a step the reading at the tick
//                edge before the clocks moved, .mmm the milliseconds from that
//                tick to the moment the run decided (.000 where not known)
//   STEP         signed whole seconds the clocks moved: +0 for install and
//                reset, +3600 or -3600 for an hour, +0 for a check
//   FACTOR RESIDUE TOTAL
//                the record after the operation, as the information file
//                writes its numbers (%.13lg, %.13lg, %.7lg, no padding); "-"
//                each for an hour step, which never reads the file; a check's
//                TOTAL is instead the correction by hand it read (%.7lg
//                seconds to add, within half a second)
//   RUNS AUTOSECONDS
//                totals since the journal began, folded lines included: the
//                automatic runs that stepped, and the sum of their steps
//   BOOT UPTIME OP
//                intent and undone only: the boot's id ("-" where the machine
//                has none), the milliseconds since that boot ("-" likewise),
//                and the operation, auto, manual, setting or rate
//
// A setting is a correction by hand that no drift explains (the clock was
// set wrong): its line is a manual one's, and it begins a new calibration
// period.
//
// An intent is appended and synced before the clocks move, its totals those
// from before the step; the auto, manual or setting line after it, once the
// record is synced, completes it. An undone line completes an intent whose
// step is known never to have reached the clock; an install or a reset
// settles one whose fate could not be known. Hour and check lines and kinds
// not known leave an intent pending. A fold line stands for the automatic lines folded
// away when the journal reached its bound: its totals are theirs, its reading
// the last of them. A rate line is written by skewadj-status when it puts a
// confirmed new rate of drift into the file as its factor: like a reset it
// begins a new calibration period, at its reading. It is a step like the
// others, of no seconds: its intent (OP rate, no boot: "- -") carries the
// record adopted, whose times are both the intent's reading; the file is
// written and synced after it, then the rate line. A rate intent left
// pending is settled by the file alone, as no clock moved: the rate line when
// the file holds the record adopted, an undone line when it does not. A
// check line is written by skewadj-status when a comparison found the clock
// right to within half a second, nothing to correct: no clock moved and the record is the file's,
// but the fraction it read is a reading of the clock's error like a
// correction by hand. It completes no intent.
#pragma once

#include <cstdint>

#include "timecal/time_record.h"

enum journal_kind : std::int16_t {
    JOURNAL_INSTALL,
    JOURNAL_RESET,
    JOURNAL_MANUAL,   /* the operations an intent names: manual to setting */
    JOURNAL_AUTO,
    JOURNAL_SETTING,
    JOURNAL_HOUR,
    JOURNAL_INTENT,
    JOURNAL_UNDONE,
    JOURNAL_FOLD,
    JOURNAL_RATE,
    JOURNAL_CHECK,
    JOURNAL_SHUTDOWN,
    JOURNAL_UNKNOWN,  /* a kind this program does not know: passed over */
};

/* each kind's word on its line, in the order above: the writer writes it and
   the readers know a kind by it */
inline constexpr const char* JOURNAL_KIND_NAMES[] = {
    "install", "reset", "manual", "auto", "setting", "hour", "intent", "undone", "fold", "rate", "check", "shutdown", "?"};
static_assert(sizeof(JOURNAL_KIND_NAMES) / sizeof(JOURNAL_KIND_NAMES[0]) == JOURNAL_UNKNOWN + 1,
              "a word for every kind");

constexpr const char* JOURNAL_VERSION_LINE = "skewadj journal 1";

/* a boot id is a UUID on Linux: 36 characters */
constexpr int JOURNAL_BOOT_ID_SIZE = 40;
/* the longest line a reader takes, its line end excluded */
constexpr int JOURNAL_LINE_MAX = 200;

struct journal_line {
    journal_kind kind;
    time_record reading;
    std::int16_t phase_ms;   /* 0-999 */
    std::int32_t step;       /* seconds */
    bool has_record;         /* false for an hour step: "-" in the record's fields */
    double factor;
    double residue;
    double total;
    std::int32_t runs;
    std::int32_t auto_seconds;
    bool has_boot;           /* intent and undone: a boot id and uptime known */
    char boot_id[JOURNAL_BOOT_ID_SIZE];
    std::int64_t uptime_ms;
    journal_kind operation;  /* intent and undone: JOURNAL_MANUAL, JOURNAL_AUTO, JOURNAL_SETTING or JOURNAL_RATE */
    bool has_asleep;
    std::int64_t asleep_ms;
    bool has_temperature;
    std::int16_t temperature_dc;
    bool has_rates;
    double rate_difference;
    double share_off;
};
