// The seconds of any RTC through its driver (RTC_RD_TIME): on the ARM
// boards' PL031 a register read, on an I2C chip a bus transfer of
// milliseconds.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <linux/rtc.h>
#include <sys/ioctl.h>

#include "rtcprobe_seconds.h"

bool rtc_seconds_register_open(int /*descriptor*/) { return true; }

int rtc_seconds_register(int descriptor) {
    rtc_time reading = {};
    if (ioctl(descriptor, RTC_RD_TIME, &reading) == 0) return reading.tm_sec;
    std::fprintf(stderr, "rtcprobe: RTC_RD_TIME: %s\n", std::strerror(errno));
    return -1;
}
