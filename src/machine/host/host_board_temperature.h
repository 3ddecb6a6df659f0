// The board's temperature, recorded beside each run for a later model of
// the RTC's crystal, whose rate follows the temperature of the board it sits
// on. Linux offers it through hwmon and the thermal zones in sysfs; the
// choice among them is docs/design.md's (the board temperature).
#pragma once

#include <cstdint>

constexpr const char* HOST_SYS_ROOT = "/sys";

// The temperature in tenths of a degree Celsius, from the sysfs tree at
// sys_root (HOST_SYS_ROOT; a copy of its class/hwmon and class/thermal
// folders for tests): a hwmon sensor labelled for the board, the system or
// the ambient air first, then the ACPI thermal zone, then a CPU package
// sensor; a reading outside -40..125 degrees is no reading. Returns
// MACHINE_OK, or MACHINE_UNAVAILABLE where none of them gives one.
int host_board_temperature_under(const char* sys_root, std::int16_t* tenths_c);

// The same from this computer's /sys.
int host_board_temperature(std::int16_t* tenths_c);
