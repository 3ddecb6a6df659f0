/*
 * Works out where an RTC chip puts its second boundaries after it is set, and how the next setting
 * should be timed. An observation is tested first against the kind already held and, if that does
 * not fit, against each known kind, with boundaries compared by their place within a second.
 * Nothing is kept here: kind and evidence belong to the caller and are updated in place.
 */
#include "machine/chip/rtc_chip.h"

#include <cstring>

namespace {

constexpr std::int64_t HALF_SECOND_NS = RTC_CHIP_NS_PER_SECOND / 2;

struct kind_name {
    rtc_chip_kind kind;
    const char* name;
};
constexpr kind_name KIND_NAMES[] = {
    {RTC_CHIP_UNKNOWN, "unknown"}, {RTC_CHIP_PC, "pc"}, {RTC_CHIP_RESTART, "restart"}, {RTC_CHIP_KEEP, "keep"}};

constexpr rtc_chip_kind KNOWN_KINDS[] = {RTC_CHIP_PC, RTC_CHIP_RESTART, RTC_CHIP_KEEP};

// The distance of an instant from a series of instants a whole second
// apart through anchor_ns, in (-0.5 s, 0.5 s].
std::int64_t phase_distance(std::int64_t instant_ns, std::int64_t anchor_ns) {
    // The remainder takes the sign of the difference, so it lies within a second either way and
    // one correction is enough: 900 ms becomes -100 ms, -900 ms becomes 100 ms.
    std::int64_t apart = (instant_ns - anchor_ns) % RTC_CHIP_NS_PER_SECOND;
    if (apart > HALF_SECOND_NS) apart -= RTC_CHIP_NS_PER_SECOND;
    if (apart <= -HALF_SECOND_NS) apart += RTC_CHIP_NS_PER_SECOND;
    return apart;
}

}  // namespace

rtc_chip_plan rtc_chip_plan_for(rtc_chip_kind kind) {
    switch (kind) {
        case RTC_CHIP_PC:
            // Written 500 ms after the boundary, with the update 500 ms after that, the chip ticks
            // a whole second from the old boundary and its phase holds.
            return {HALF_SECOND_NS, 0, true};
        case RTC_CHIP_RESTART:
            // The write falls on the boundary after the one sighted and starts a second there, so
            // the count must be one higher.
            return {RTC_CHIP_NS_PER_SECOND, 1, true};
        case RTC_CHIP_KEEP:
            return {HALF_SECOND_NS, 0, false};
        default:
            return {HALF_SECOND_NS / 2, 0, true};
    }
}

const char* rtc_chip_name(rtc_chip_kind kind) {
    for (const kind_name& entry : KIND_NAMES) {
        if (entry.kind == kind) return entry.name;
    }
    return "unknown";
}

bool rtc_chip_from_name(const char* name, rtc_chip_kind* kind) {
    for (const kind_name& entry : KIND_NAMES) {
        if (std::strcmp(entry.name, name) == 0) {
            *kind = entry.kind;
            return true;
        }
    }
    return false;
}

// The pc chip's boundaries lie half a second after the write, the restart
// chip's a whole second after it, the keep chip's where they lay before.
bool rtc_chip_explains(rtc_chip_kind kind, const rtc_chip_observation* seen) {
    std::int64_t anchor_ns = seen->tick_ns;
    if (kind == RTC_CHIP_PC) anchor_ns = seen->write_ns + HALF_SECOND_NS;
    // A whole second after the write is the same place within a second, so the write itself serves
    // as anchor.
    if (kind == RTC_CHIP_RESTART) anchor_ns = seen->write_ns;
    if (kind == RTC_CHIP_UNKNOWN) return false;
    std::int64_t apart = phase_distance(seen->boundary_ns, anchor_ns);
    return apart > -RTC_CHIP_TOLERANCE_NS && apart < RTC_CHIP_TOLERANCE_NS;
}

bool rtc_chip_same_phase(std::int64_t first_ns, std::int64_t second_ns) {
    return rtc_chip_within_tolerance(phase_distance(first_ns, second_ns));
}

bool rtc_chip_within_tolerance(std::int64_t error_ns) {
    return error_ns > -RTC_CHIP_TOLERANCE_NS && error_ns < RTC_CHIP_TOLERANCE_NS;
}

std::int64_t rtc_chip_error_ns(const rtc_chip_observation* seen) {
    // Asked for 100 at the tick, a reading of 101 seen 1010 ms later gives -10 ms; a reading of
    // 102 there gives 990 ms, a count that is off.
    return (seen->boundary_s - seen->asked_s) * RTC_CHIP_NS_PER_SECOND - (seen->boundary_ns - seen->tick_ns);
}

const char* rtc_chip_verdict_name(rtc_chip_verdict verdict) {
    switch (verdict) {
        case RTC_CHIP_CONFIRMED:
            return "confirmed";
        case RTC_CHIP_COUNT_OFF:
            return "count-off";
        case RTC_CHIP_LEARNED:
            return "learned";
        case RTC_CHIP_RELEARNED:
            return "relearned";
        case RTC_CHIP_AMBIGUOUS:
            return "ambiguous";
        default:
            return "unexplained";
    }
}

rtc_chip_verdict rtc_chip_judge(const rtc_chip_observation* seen, rtc_chip_kind* kind, std::int32_t* evidence) {
    // The kind held is tried alone first, so another kind that would also fit cannot unseat it.
    if (*kind != RTC_CHIP_UNKNOWN && rtc_chip_explains(*kind, seen)) {
        if (!rtc_chip_within_tolerance(rtc_chip_error_ns(seen))) return RTC_CHIP_COUNT_OFF;
        if (*evidence < INT32_MAX) ++*evidence;
        return RTC_CHIP_CONFIRMED;
    }
    int explaining = 0;
    rtc_chip_kind found = RTC_CHIP_UNKNOWN;
    for (rtc_chip_kind candidate : KNOWN_KINDS) {
        if (!rtc_chip_explains(candidate, seen)) continue;
        ++explaining;
        found = candidate;
    }
    // Leaves kind and evidence untouched. With the write 500 ms after the tick, pc and keep both
    // put a boundary 1000 ms after it, so that sighting cannot choose between them.
    if (explaining > 1) return RTC_CHIP_AMBIGUOUS;
    // Must be read before the kind is overwritten, since it tells relearned from learned.
    bool was_known = *kind != RTC_CHIP_UNKNOWN;
    *kind = found;
    *evidence = explaining == 1 ? 1 : 0;
    if (explaining == 0) return RTC_CHIP_UNEXPLAINED;
    return was_known ? RTC_CHIP_RELEARNED : RTC_CHIP_LEARNED;
}
