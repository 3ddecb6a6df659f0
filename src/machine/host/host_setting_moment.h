// The setting of the RTC at its moment, which the chip's kind puts after a
// tick (machine/chip/rtc_chip.h): half a second after it for the PC's.
#pragma once

#include <cstdint>
#include <linux/rtc.h>

#include "machine/host/host_units.h"

struct host_moment_setting {
    std::int64_t restart_ns; /* when the setting restarted the RTC's divider */
    bool priority_taken;     /* memory locked and priority raised, where granted: to be given back */
};

// Sets the RTC to *setting at moment_ns, counted from the tick sighted at
// tick_ns, and keeps the setting for the trace. plain: as an ordinary
// process, at the moment itself, with no allowance for a late sighting or
// wake-up. Returns MACHINE_OK or MACHINE_FAILED; *made is filled either way.
int host_set_at_moment(const rtc_time* setting, std::int64_t tick_ns, std::int64_t moment_ns, bool plain,
                       host_moment_setting* made);
