// This computer's own clocks: the battery-backed clock through the Linux RTC
// device, the DOS clock's part played by the system clock. Both are read and
// set in the timescale the RTC keeps (UTC unless /etc/adjtime says LOCAL).
// The requests are answered by host_protocol.cpp, which tells their order.
//
// Four switches, read from the environment by this backend alone, serve the
// benchmark: SKEWADJ_HOST_POLL=1 waits for the tick by reading the clock
// over and over instead of through the update interrupt;
// SKEWADJ_HOST_SET_AT_TICK=1 sets the RTC at once rather than half a second
// after the tick; SKEWADJ_HOST_PLAIN_SET=1 sets it half a second after the
// last sighting of the tick, as an ordinary process, with no allowance for
// how late the sighting and the wake-up came; SKEWADJ_HOST_TRACE=PATH
// records each setting (host_setting_trace.h). A fifth serves a running
// system: SKEWADJ_HOST_SLEW=1, set by the shipped service, slews the system
// clock instead of stepping it where the offset is small enough
// (host_system_clock.h).
#include <cstdlib>
#include <cstring>

#include "machine/host/host_board_temperature.h"
#include "machine/host/host_boot_time.h"
#include "machine/host/host_chip.h"
#include "machine/host/host_failure.h"
#include "machine/host/host_protocol.h"
#include "machine/host/host_rtc_device.h"
#include "machine/host/host_rtc_offset.h"
#include "machine/host/host_rtc_tick.h"
#include "machine/host/host_setting_trace.h"
#include "machine/host/host_system_clock.h"
#include "machine/host/host_timescale.h"
#include "machine/host/host_units.h"
#include "machine/host/host_update_wait.h"
#include "machine/machine_ops.h"

namespace {

bool switch_on(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

std::int64_t monotonic_ms() { return host_monotonic_ns() / HOST_NS_PER_MS; }

// Closing the device turns its update interrupt off (the kernel does so at
// the last close), which the waits left on.
int finish() {
    host_protocol_finish();
    host_chip_finish();
    host_write_trace();
    host_tick_device_closed();
    return host_rtc_close();
}

int rtc_declared_utc(bool* utc) {
    bool local = false;
    if (host_rtc_keeps_local(&local) != MACHINE_OK) return MACHINE_FAILED;
    *utc = !local;
    return MACHINE_OK;
}

// The administrator of this computer is told why its files did not open.
bool explains_os_failures() { return true; }

constexpr machine_ops ops = {host_protocol_request, monotonic_ms,         finish,
                             host_failure_text,     host_clock_synchronised, host_rtc_offset,
                             host_rtc_keeps_local,  rtc_declared_utc,     host_boot_time,
                             host_slew_remaining,   explains_os_failures, host_board_temperature,
                             host_chip_keep_at,     nullptr};

}  // namespace

const machine_ops* host_machine(const char* device) {
    host_rtc_start(device);
    host_chip_start();
    host_tick_start(switch_on("SKEWADJ_HOST_POLL"));
    host_protocol_start(switch_on("SKEWADJ_HOST_SET_AT_TICK"), switch_on("SKEWADJ_HOST_PLAIN_SET"));
    host_timescale_forget();
    host_slew_start(switch_on("SKEWADJ_HOST_SLEW"));
    host_failure_start(host_rtc_path());
    return &ops;
}
