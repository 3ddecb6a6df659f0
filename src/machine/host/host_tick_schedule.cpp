/*
 * Works out when to read the RTC so that its tick falls between two readings, and how far the
 * resulting bracket can be relied on. A known bracket is carried forward by whole seconds, widened
 * for drift, to predict the watch in which a later tick should come; that watch sets the reading
 * times and shows when a tick was missed. It is all arithmetic on the instants passed in, so the
 * caller keeps the brackets and the time of the last reading.
 */
#include "machine/host/host_tick_schedule.h"

namespace {

bool usable(const host_tick_bracket* bracket, bool closely) {
    std::int64_t limit_ns = closely ? HOST_TICK_BRACKET_LIMIT_NS : HOST_TICK_SPREAD_BRACKET_LIMIT_NS;
    return bracket->known && bracket->by_ns >= bracket->after_ns && bracket->by_ns - bracket->after_ns <= limit_ns;
}

// The close watch of the tick seconds whole seconds after the bracket.
void watch_of(const host_tick_bracket* bracket, std::int64_t seconds, std::int64_t* from_ns, std::int64_t* until_ns) {
    std::int64_t on_ns = seconds * HOST_NS_PER_SECOND;
    // The drift's share grows with the seconds carried: ten times as much after 10 s as after 1 s.
    std::int64_t margin_ns = HOST_TICK_MARGIN_NS + on_ns / HOST_TICK_DRIFT_DIVISOR;
    *from_ns = bracket->after_ns + on_ns - margin_ns;
    *until_ns = bracket->by_ns + on_ns + margin_ns;
}

std::int64_t not_before(std::int64_t due_ns, std::int64_t now_ns) { return due_ns > now_ns ? due_ns : now_ns; }

}  // namespace

bool host_tick_close_watch(const host_tick_bracket* bracket, bool closely, std::int64_t now_ns,
                           std::int64_t* from_ns, std::int64_t* until_ns) {
    if (!usable(bracket, closely)) return false;
    // Starts from the whole seconds gone by and moves on until the watch ends after now. At 2.5 s
    // past by_ns it tries 2 first and, if that watch is over, settles on 3. A watch already open
    // is returned as it is, with *from_ns in the past.
    std::int64_t seconds = now_ns > bracket->by_ns ? (now_ns - bracket->by_ns) / HOST_NS_PER_SECOND : 0;
    if (seconds < 1) seconds = 1;
    watch_of(bracket, seconds, from_ns, until_ns);
    while (*until_ns <= now_ns) watch_of(bracket, ++seconds, from_ns, until_ns);
    return true;
}

std::int64_t host_tick_next_reading_ns(const host_tick_bracket* bracket, bool closely, std::int64_t last_ns,
                                       std::int64_t now_ns) {
    if (last_ns < 0) return now_ns;
    std::int64_t from_ns = 0;
    std::int64_t until_ns = 0;
    if (host_tick_close_watch(bracket, closely, now_ns, &from_ns, &until_ns)) {
        if (from_ns > now_ns) return from_ns;
        if (closely) return now_ns;
        // Spread readings divide the watch into equal shares, counted from the last reading.
        std::int64_t share_ns = (until_ns - from_ns) / HOST_TICK_SPREAD_READINGS;
        return not_before(last_ns + share_ns, now_ns);
    }
    return not_before(last_ns + (closely ? HOST_TICK_PACE_NS : HOST_TICK_SPREAD_PACE_NS), now_ns);
}

bool host_tick_bracket_missed(const host_tick_bracket* bracket, bool closely, std::int64_t watch_from_ns,
                              std::int64_t asked_ns) {
    std::int64_t from_ns = 0;
    std::int64_t until_ns = 0;
    if (!host_tick_close_watch(bracket, closely, watch_from_ns, &from_ns, &until_ns)) return false;
    // A watch already open at watch_from_ns may have had its tick before anyone looked, so it
    // proves nothing; asking again at its end gives the next one, which is seen whole.
    if (from_ns < watch_from_ns && !host_tick_close_watch(bracket, closely, until_ns, &from_ns, &until_ns)) {
        return false;
    }
    return until_ns < asked_ns;
}

std::int64_t host_tick_paced_reading_ns(std::int64_t expected_ns, bool closely, std::int64_t last_ns,
                                        std::int64_t now_ns) {
    std::int64_t from_ns = expected_ns - HOST_TICK_MARGIN_NS;
    std::int64_t until_ns = expected_ns + HOST_TICK_MARGIN_NS;
    if (closely && now_ns >= from_ns && now_ns <= until_ns) return now_ns;
    // One spread reading inside the window is enough: the next waits for the window's end, so that
    // the two enclose the expected tick.
    if (!closely && last_ns >= from_ns && last_ns < until_ns) return not_before(until_ns, now_ns);
    std::int64_t due_ns = last_ns + (closely ? HOST_TICK_PACE_NS : HOST_TICK_BOUNDARY_PACE_NS);
    // A step that would jump into or over the window is cut short at its start.
    if (last_ns < from_ns && due_ns > from_ns) due_ns = from_ns;
    return not_before(due_ns, now_ns);
}

bool host_tick_bracket_placeable(const host_tick_bracket* bracket, bool closely, std::int64_t reading_ns) {
    if (!bracket->known || bracket->by_ns < bracket->after_ns) return false;
    std::int64_t pace_ns = closely ? HOST_TICK_PACE_NS : HOST_TICK_SPREAD_PACE_NS;
    return bracket->by_ns - bracket->after_ns <= pace_ns + 2 * reading_ns + HOST_TICK_HELD_NS;
}

// Slides the earlier bracket forward by whole seconds and keeps what it shares with the later one.
// Leaving drift aside, 0 to 400 ms and 1300 to 1600 ms meet only at one second, giving 1300 to
// 1400 ms. On failure *joined is the later bracket unchanged; it must not be the same object as
// *earlier, which is still read after that copy.
bool host_tick_bracket_join(const host_tick_bracket* earlier, const host_tick_bracket* later,
                            host_tick_bracket* joined) {
    *joined = *later;
    if (!earlier->known || !later->known || later->by_ns < later->after_ns) return false;
    std::int64_t first = (later->after_ns - earlier->by_ns) / HOST_NS_PER_SECOND;
    // One second beyond the quotient, since the division rounds down and drift can let a further
    // second fit.
    std::int64_t last = (later->by_ns - earlier->after_ns) / HOST_NS_PER_SECOND + 1;
    if (first < 1) first = 1;
    /* brackets that wide place nothing */
    if (last - first > 2) return false;
    int overlaps = 0;
    host_tick_bracket narrowed = {};
    for (std::int64_t seconds = first; seconds <= last; ++seconds) {
        std::int64_t on_ns = seconds * HOST_NS_PER_SECOND;
        std::int64_t drift_ns = on_ns / HOST_TICK_DRIFT_DIVISOR;
        std::int64_t after_ns = earlier->after_ns + on_ns - drift_ns;
        std::int64_t by_ns = earlier->by_ns + on_ns + drift_ns;
        if (after_ns < later->after_ns) after_ns = later->after_ns;
        if (by_ns > later->by_ns) by_ns = later->by_ns;
        if (by_ns < after_ns) continue;
        ++overlaps;
        narrowed = {true, after_ns, by_ns};
    }
    /* more than one whole second fits: which tick the later one is is not known */
    if (overlaps != 1) return false;
    *joined = narrowed;
    return true;
}
