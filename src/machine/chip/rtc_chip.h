// What an RTC chip does with its second when it is set, learned from where
// its next boundary falls after a setting. Three kinds are told apart:
//
//   pc       the PC's MC146818: the divider restarts at the write and the
//            first update comes 500 ms later
//   restart  the DS1307/DS3231 family: the second restarts at the write, the
//            first update comes a whole second later
//   keep     a counter that keeps its phase (PL031, QEMU's ds1338): the
//            write changes only the count
//
// Each kind has its plan: when after a boundary the write is made and what
// is added to the time asked, so that the RTC stands where it is owed. A
// chip not yet known is set by the learning plan, 250 ms after a boundary,
// where the three kinds put the next boundary 250 ms apart (500, 750 and
// 1000 ms after the write); the setting is put right once the kind is seen.
// All instants are one monotonic clock's, in nanoseconds.
#pragma once

#include <cstdint>

enum rtc_chip_kind { RTC_CHIP_UNKNOWN, RTC_CHIP_PC, RTC_CHIP_RESTART, RTC_CHIP_KEEP };

constexpr std::int64_t RTC_CHIP_NS_PER_MS = 1000000;
constexpr std::int64_t RTC_CHIP_NS_PER_SECOND = 1000 * RTC_CHIP_NS_PER_MS;
/* how far a boundary may be seen from where a kind puts it: a polled
   boundary is late by a reading (12-19 ms on a slow I2C bus), a write's
   instant uncertain by one */
constexpr std::int64_t RTC_CHIP_TOLERANCE_NS = 60 * RTC_CHIP_NS_PER_MS;

struct rtc_chip_plan {
    std::int64_t delay_ns; /* from the boundary sighted to the write */
    int seconds_added;     /* to the time asked for that boundary */
    bool restarts;         /* the write moves the boundary: its instant must be met closely */
};

// The plan for a kind (RTC_CHIP_UNKNOWN: the learning plan).
rtc_chip_plan rtc_chip_plan_for(rtc_chip_kind kind);

// "pc", "restart", "keep", "unknown".
const char* rtc_chip_name(rtc_chip_kind kind);
bool rtc_chip_from_name(const char* name, rtc_chip_kind* kind);

// A setting as it was made and the first boundary seen after it.
struct rtc_chip_observation {
    std::int64_t tick_ns;      /* the boundary the setting counted from, as sighted */
    std::int64_t asked_s;      /* the time asked for that boundary, whole seconds */
    std::int64_t write_ns;     /* when the write took effect */
    std::int64_t boundary_ns;  /* a boundary seen after the write */
    std::int64_t boundary_s;   /* the RTC's reading just after it */
};

// Whether the kind puts a boundary where the one observed was seen.
bool rtc_chip_explains(rtc_chip_kind kind, const rtc_chip_observation* seen);

// Whether two instants lie at the same place in their seconds, within the
// tolerance.
bool rtc_chip_same_phase(std::int64_t first_ns, std::int64_t second_ns);

// Whether a distance in time is within the tolerance.
bool rtc_chip_within_tolerance(std::int64_t error_ns);

// How far the RTC stands ahead of where it is owed, at the boundary seen:
// the time asked run on from the tick.
std::int64_t rtc_chip_error_ns(const rtc_chip_observation* seen);

enum rtc_chip_verdict {
    RTC_CHIP_CONFIRMED,  /* the kind held: one more piece of evidence */
    RTC_CHIP_COUNT_OFF,  /* the kind held put the boundary there, but the RTC's
                            count is whole seconds off the time asked */
    RTC_CHIP_LEARNED,    /* a chip not known is known now */
    RTC_CHIP_RELEARNED,  /* the boundary contradicted the kind held: another kind explains it */
    RTC_CHIP_AMBIGUOUS,  /* more than one kind explains it, and not the kind held */
    RTC_CHIP_UNEXPLAINED /* no kind explains it: the sighting before was no boundary */
};

const char* rtc_chip_verdict_name(rtc_chip_verdict verdict);

// What a chip held as *kind with *evidence settings behind it is after the
// observation: the kind and evidence updated (an unexplained boundary
// forgets the kind, to be learned again by polling). A setting planned for
// the kind held is judged by its count as well as its phase: a boundary in
// the kind's place whose reading is not the seconds owed leaves the kind
// and its evidence as they were, and the setting is to be made again.
rtc_chip_verdict rtc_chip_judge(const rtc_chip_observation* seen, rtc_chip_kind* kind, std::int32_t* evidence);
