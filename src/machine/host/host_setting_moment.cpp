// The moment is the chip's kind's (machine/chip/rtc_chip.h): for the PC's,
// whose divider restarts on a setting, half a second after the tick. The tick is sighted late, by the update interrupt's way to this
// process, and the setting's divider restarts some way into the ioctl, so
// the setting is made early by both. The process locks its memory for the
// wait, where allowed, so that no page of it is out on swap at the moment,
// sleeps as it is until shortly before that moment and then at real-time
// priority, where allowed, so that a busy CPU does not make it late. There
// it sleeps a few times to learn how late it wakes (the median, which one
// wake-up stalled by the host does not move) and what a reading of the RTC
// costs (the cheapest: a reading preempted says nothing of the device), and
// from those the allowance; it arrives at the instant by waiting out the
// last millisecond on the clock. The setting is the first system call after
// the arrival.
#include "machine/host/host_setting_moment.h"

#include "machine/host/host_approach.h"
#include "machine/host/host_priority.h"
#include "machine/host/host_rtc_device.h"
#include "machine/host/host_rtc_tick.h"
#include "machine/host/host_setting_trace.h"
#include "machine/host/host_update_wait.h"

namespace {

/* how long before the setting moment the real-time priority is taken; the
   sleeps that measure how late a wake-up comes and what a reading costs then
   fill all but the last 15 ms of it, each as long as the last, since a CPU
   idle longer wakes later */
constexpr std::int64_t PRIORITY_LEAD_NS = 60 * HOST_NS_PER_MS;
constexpr std::int64_t WAKE_SAMPLE_NS = 15 * HOST_NS_PER_MS;
/* the final sleep ends this long before the instant, which is then waited
   out on the clock, so that a wake-up later than usual costs nothing */
constexpr std::int64_t SPIN_NS = 1 * HOST_NS_PER_MS;
/* between the update and the sighting of its interrupt, beyond a wake-up's
   lateness, the kernel's worker reads the RTC and arms its alarm again around
   waking this process, which then takes the report: about four readings'
   cost, as measured on rtc_cmos; and a setting restarts the divider with its
   last access, about two readings' worth into it */
constexpr std::int64_t SIGHTING_READINGS = 4;
constexpr std::int64_t RESTART_READINGS = 2;

int keep_setting(int outcome, host_setting_record* record) {
    record->set_ns = host_monotonic_ns();
    record->raised = host_priority_raised();
    record->locked = host_memory_locked();
    record->priority_refusal = host_priority_refusal();
    host_keep_setting(record);
    return outcome;
}

// Without an allowance: the benchmark's measure of what the approach gains.
int set_plainly(const rtc_time* setting, host_setting_record* record, host_moment_setting* made) {
    bool tracing = host_trace_wanted();
    record->read_cost_ns = host_tick_read_cost_ns();
    host_sleep_until(record->moment_ns);
    if (tracing) record->woke_ns = host_monotonic_ns();
    int outcome = host_rtc_write(setting);
    made->restart_ns = host_monotonic_ns();
    return keep_setting(outcome, record);
}

}  // namespace

int host_set_at_moment(const rtc_time* setting, std::int64_t tick_ns, std::int64_t moment_ns, bool plain,
                       host_moment_setting* made) {
    *made = {};
    host_setting_record record = {};
    record.tick_ns = tick_ns;
    record.after_ns = tick_ns;
    record.placed_ns = tick_ns;
    record.moment_ns = moment_ns;
    if (plain) return set_plainly(setting, &record, made);
    host_lock_memory();
    made->priority_taken = true;
    std::int64_t lead_ns = record.moment_ns - PRIORITY_LEAD_NS;
    host_sleep_until(lead_ns);
    host_raise_priority();
    host_approach approach = {};
    host_measure_approach(host_rtc_descriptor(), lead_ns, WAKE_SAMPLE_NS, host_tick_read_cost_ns(), &approach);
    std::int64_t restart_ns = RESTART_READINGS * approach.reading_ns;
    record.late_ns = approach.wake_ns;
    record.read_cost_ns = approach.reading_ns;
    record.allowance_ns = approach.wake_ns + SIGHTING_READINGS * approach.reading_ns + restart_ns;
    record.woke_ns = host_arrive_at(record.moment_ns - record.allowance_ns, SPIN_NS);
    int outcome = host_rtc_write(setting);
    made->restart_ns = record.woke_ns + restart_ns;
    return keep_setting(outcome, &record);
}
