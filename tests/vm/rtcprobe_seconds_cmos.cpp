// The seconds register of the MC146818, read through its index and data
// ports: a read takes microseconds and never waits out an update, as a read
// through the driver does.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/io.h>

#include "rtcprobe_seconds.h"

namespace {

constexpr unsigned short CMOS_INDEX = 0x70;
constexpr unsigned short CMOS_DATA = 0x71;

}  // namespace

bool rtc_seconds_register_open(int /*descriptor*/) {
    if (ioperm(CMOS_INDEX, 2, 1) == 0) return true;
    std::fprintf(stderr, "rtcprobe: ioperm: %s\n", std::strerror(errno));
    return false;
}

/* the register's value as it is, BCD or binary: only its changes count */
int rtc_seconds_register(int /*descriptor*/) {
    outb(0x00, CMOS_INDEX);
    return inb(CMOS_DATA);
}
