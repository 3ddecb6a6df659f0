/*
 * Moves times and dates between the BCD registers and rtc_time, which counts years from 1900 and
 * months from 0; the setting direction undoes both shifts.
 */
#include "machine/host/host_rtc_registers.h"

#include "machine/bcd.h"
#include "machine/clock_requests.h"

void host_put_time(register_block* block, const rtc_time* reading) {
    block->cx = make_word(to_bcd(reading->tm_hour), to_bcd(reading->tm_min));
    block->dx = make_word(to_bcd(reading->tm_sec), 0);
}

void host_put_date(register_block* block, const rtc_time* reading) {
    int year = reading->tm_year + 1900;
    // A tm_year of 124 makes year 2024, so CH is 20h and CL 24h.
    block->cx = make_word(to_bcd(year / 100), to_bcd(year % 100));
    block->dx = make_word(to_bcd(reading->tm_mon + 1), to_bcd(reading->tm_mday));
}

void host_take_setting(std::uint8_t service, const register_block* block, rtc_time* setting) {
    // Each branch leaves the other's fields as the caller filled them; any service but
    // SET_RTC_TIME counts as a date.
    if (service == SET_RTC_TIME) {
        setting->tm_hour = from_bcd(high_byte(block->cx));
        setting->tm_min = from_bcd(low_byte(block->cx));
        setting->tm_sec = from_bcd(high_byte(block->dx));
    } else {
        setting->tm_year = from_bcd(high_byte(block->cx)) * 100 + from_bcd(low_byte(block->cx)) - 1900;
        setting->tm_mon = from_bcd(high_byte(block->dx)) - 1;
        setting->tm_mday = from_bcd(low_byte(block->dx));
    }
    setting->tm_wday = 0;
    setting->tm_yday = 0;
    setting->tm_isdst = 0;
}
