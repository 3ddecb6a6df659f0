// The registers of the RTC's requests (packed BCD) and the device's rtc_time.
#pragma once

#include <cstdint>
#include <linux/rtc.h>

#include "machine/regs.h"

// A 02h's answer: CH hour, CL minute, DH second.
void host_put_time(register_block* block, const rtc_time* reading);

// A 04h's answer: CH century, CL year, DH month, DL day.
void host_put_date(register_block* block, const rtc_time* reading);

// The time (03h) or the date (05h) a setting gives, over *setting, which
// holds the fields it keeps.
void host_take_setting(std::uint8_t service, const register_block* block, rtc_time* setting);
