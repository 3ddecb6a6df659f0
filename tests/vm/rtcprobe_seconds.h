// The RTC's seconds as the measuring aid reads them to find a boundary: the
// PC's register through its ports (rtcprobe_seconds_cmos.cpp), any other
// RTC through its driver (rtcprobe_seconds_driver.cpp).
#pragma once

// Readies the reads of the open device; false, saying why, where it cannot.
bool rtc_seconds_register_open(int descriptor);
// The seconds the RTC holds now (0-59), or -1, said on stderr.
int rtc_seconds_register(int descriptor);
