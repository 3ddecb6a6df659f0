// One line of the calibration journal, the history kept beside the
// information file (the same path with the extension .jnl). Text, CR LF line
// ends on every platform, fields separated by one blank:
//
//   skewadj journal 2
//   KIND DATE TIME STEP FACTOR RESIDUE TOTAL RUNS AUTOSECONDS BOOT UPTIME ASLEEP TEMP [OP] [DIFFERENCE SHARE]
//
//   KIND         install, reset, manual, setting, auto, hour, intent, undone,
//                fold, rate, check, shutdown; a reader passes over a kind it
//                does not know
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
//   BOOT UPTIME ASLEEP TEMP
//                the machine's power history at the reading (an hour step's:
//                as its line is written, a second or two after), "-" each
//                where not known: the boot's id, the milliseconds since that
//                boot with suspended time included, the milliseconds of them
//                spent suspended, and the board's temperature in degrees
//                Celsius to a tenth ("41.5", "-3.0"); a line settling an
//                intent keeps the intent's
//   OP           intent and undone only: the operation, auto, manual,
//                setting or rate
//   DIFFERENCE SHARE
//                a rate line and an intent whose OP is rate only: the
//                correction rate while off minus the one while running
//                (%.7lg seconds of correction per second) and the usual share
//                of time off (%.4lg, 0 to 1); "- -" where one rate is adopted
//
// Version 1, which the DOS build still writes, is the same without the
// power fields and without DIFFERENCE SHARE: intent and undone lines end in
// BOOT UPTIME OP, every other line at AUTOSECONDS. A reader takes each line
// by its own count of fields, so that a line of either version reads in a
// journal of either; a version-1 line knows nothing of the machine's power,
// and its interval is taken as running.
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
// others, of no seconds: its intent (OP rate) carries the
// record adopted, whose times are both the intent's reading; the file is
// written and synced after it, then the rate line. A rate intent left
// pending is settled by the file alone, as no clock moved: the rate line when
// the file holds the record adopted, an undone line when it does not. A
// check line is written by skewadj-status when a comparison found the clock
// right to within half a second, nothing to correct: no clock moved and the record is the file's,
// but the fraction it read is a reading of the clock's error like a
// correction by hand. It completes no intent. A shutdown line is written
// when the machine shuts down: its reading the RTC's to the second, STEP +0,
// its record the file's; like a check it completes no intent, and it tells
// that the boot ended there, so that the time to the next boot was spent off.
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

/* the version lines a reader knows, version 1 first; which one a build
   writes is its own (journal/journal_format.h) */
inline constexpr const char* JOURNAL_VERSION_LINES[] = {"skewadj journal 1", "skewadj journal 2"};
constexpr int JOURNAL_VERSIONS = 2;

/* a boot id is a UUID on Linux: 36 characters */
constexpr int JOURNAL_BOOT_ID_SIZE = 40;
/* the longest line a reader takes, its line end excluded: a rate intent of
   version 2 with every number at its widest is some 245 characters */
constexpr int JOURNAL_LINE_MAX = 256;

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
    bool has_boot;           /* a boot id and uptime known */
    char boot_id[JOURNAL_BOOT_ID_SIZE];
    std::int64_t uptime_ms;  /* suspended time included */
    bool has_asleep;
    std::int64_t asleep_ms;  /* of the uptime, spent suspended */
    bool has_temperature;
    std::int16_t temperature_dc;  /* the board's, in tenths of a degree Celsius */
    bool has_rates;          /* a rate line or rate intent that adopts two rates */
    double rate_difference;  /* seconds of correction per second, off minus running */
    double share_off;        /* 0 to 1 */
    journal_kind operation;  /* intent and undone: JOURNAL_MANUAL, JOURNAL_AUTO, JOURNAL_SETTING or JOURNAL_RATE */
};
