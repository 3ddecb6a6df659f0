// What skewadj-status reports: the record of the information file, and what
// the machine's clocks say about it now.
#pragma once

#include <cstdint>
#include <ctime>

#include "infofile/inf_record.h"
#include "journal/journal_line.h"
#include "machine/chip/rtc_chip_file.h"
#include "timecal/time_record.h"

struct status_drift;

struct status_facts {
    const char* inf_file;
    inf_record record;
    bool rtc_local;             /* the RTC keeps local time, not UTC */
    bool clock_read;            /* the RTC was read: now and the due correction hold */
    time_record now;            /* the RTC's reading, just after a tick */
    // What the next automatic run would step at that reading, and the
    // residue it would leave: reckoned once the journal is read
    // (due_correction.h).
    std::int16_t due_seconds;
    double residue_after;
    bool offset_known;          /* measured: a host machine */
    double rtc_minus_system;    /* seconds */
    bool sync_known;            /* the machine's kernel said */
    bool synchronised;
    bool slew_known;            /* the machine's kernel slews the system clock */
    double slew_left;           /* seconds it still has to slew */
    const status_drift* drift;  /* the journal and the drift fitted over it */
    rtc_chip_book chips;        /* the RTC chips learned beside the file; none: count 0 */
    // With clock_read: the boot the machine runs in, as a journal line
    // tells it, for the time off since the journal's last line.
    bool boot_known;
    char boot_id[JOURNAL_BOOT_ID_SIZE];
    std::int64_t uptime_ms;
    std::int64_t asleep_ms;
    bool one_rate;              /* --one-rate: the drift fitted and offered as one rate, the time off not told */
    // Two rates, from the drift fitted once gathered (tell_two_rates): the
    // difference of the correction rates while off and while running and
    // the usual share of time off, as a rate line writes them; and the
    // moment the report suggests for the next check, on the RTC's time.
    bool two_rates_confirmed;
    double rate_difference;     /* seconds of correction per second */
    double share_off;           /* 0 to 1 */
    bool has_next_check;
    time_record next_check;
};

constexpr int FACTS_DONE = 0;
constexpr int FACTS_NO_FILE = 1;       /* the file cannot be opened for reading */
constexpr int FACTS_INVALID_FILE = 2;  /* it holds no valid record */
constexpr int FACTS_MACHINE = 3;       /* the machine failed; *failure says how */

// Reads the information file under a shared lock, kept until the process
// ends, and, when read_clock, the RTC once through the machine seam, at
// whose reading the due correction is reckoned. Only reading requests are
// made. On FACTS_MACHINE *failure is one line with its newline.
int gather_status_facts(const char* inf_file, bool read_clock, status_facts* facts, const char** failure);

// Seconds since 1970 of a time in the RTC's timescale.
double epoch_seconds(const time_record* time, bool local);

// The calendar time, on the RTC's timescale, of seconds since 1970 (their
// whole second): epoch_seconds taken back.
tm calendar_of(double seconds, bool local);

/* the seconds a correction by hand may be off: it is made in whole seconds */
constexpr double HAND_CORRECTION_ERROR = 0.5;

constexpr double SECONDS_PER_DAY = 86400.0;

/* seconds a second, 17 s a day: beyond every PC clock's drift, and never
   learned by skewadj, which takes a correction that would make more as a
   setting of the clock */
constexpr double MOST_DRIFT = 2.0e-4;

// A factor beyond that: a file made so on purpose, or learned from a clock
// set wrong before skewadj told a setting from a drift.
inline bool factor_beyond_drift(double factor) { return factor > MOST_DRIFT || factor < -MOST_DRIFT; }

// Derived from the facts for every form of the report.
struct status_figures {
    double factor_ppm;
    double factor_seconds_per_day;
    double calibration_seconds;   /* from the period's start to now, or to the last adjustment */
    double factor_uncertainty;    /* the ratio a hand correction's error gives the factor; 0: none */
    double since_adjustment;      /* seconds from the last adjustment to now; with clock_read only */
};

void derive_status_figures(const status_facts* facts, status_figures* figures);
