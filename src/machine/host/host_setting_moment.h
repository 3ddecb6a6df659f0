// The setting of the RTC at its moment, half a second after a tick.
#pragma once

#include <cstdint>
#include <linux/rtc.h>

#include "machine/host/host_units.h"

/* an MC146818 whose divider restarts on a setting updates half a second later */
constexpr std::int64_t HOST_SETTING_DELAY_NS = 500 * HOST_NS_PER_MS;

struct host_moment_setting {
    std::int64_t restart_ns; /* when the setting restarted the RTC's divider */
    bool priority_taken;     /* memory locked and priority raised, where granted: to be given back */
};

// Sets the RTC to *setting HOST_SETTING_DELAY_NS after the tick sighted at
// tick_ns, and keeps the setting for the trace. plain: as an ordinary
// process, half a second after the sighting itself. Returns MACHINE_OK or
// MACHINE_FAILED; *made is filled either way.
int host_set_at_moment(const rtc_time* setting, std::int64_t tick_ns, bool plain, host_moment_setting* made);
