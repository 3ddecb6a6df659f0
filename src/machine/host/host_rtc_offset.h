// The RTC minus the system clock, in seconds: measured at a tick of the RTC
// (OFFSET_AT_TICK), or from one reading at once (OFFSET_WITHIN_A_SECOND).
#pragma once

// Returns MACHINE_OK or MACHINE_FAILED.
int host_rtc_offset(int precision, double* rtc_minus_system);
