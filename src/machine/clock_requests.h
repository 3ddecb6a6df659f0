// The six clock requests, each named once here: the service of its interrupt
// (AH), and what its registers carry. Every caller and every backend uses
// them by name; a backend tells them apart with the kinds below.
#pragma once

#include <cstdint>

#include "machine/regs.h"

enum clock_service : std::uint8_t {
    READ_RTC_TIME = 0x02,  /* 1Ah: CH hour, CL minute, DH second, in packed BCD */
    SET_RTC_TIME = 0x03,   /* 1Ah: the same, given */
    READ_RTC_DATE = 0x04,  /* 1Ah: CH century, CL year, DH month, DL day, in packed BCD */
    SET_RTC_DATE = 0x05,   /* 1Ah: the same, given */
    SET_DOS_DATE = 0x2B,   /* 21h: CX year, DH month, DL day, as plain numbers */
    SET_DOS_TIME = 0x2D,   /* 21h: CH hour, CL minute, DH second, DL hundredths, as plain numbers */
};

// AX of a request: its service in AH.
constexpr std::int16_t request_ax(clock_service service) { return make_word(service, 0); }

// The service a request names in AH.
constexpr std::uint8_t request_service(const register_block* block) {
    return static_cast<std::uint8_t>(high_byte(block->ax));
}

constexpr bool is_rtc_reading(std::uint8_t service) { return service == READ_RTC_TIME || service == READ_RTC_DATE; }
constexpr bool is_rtc_setting(std::uint8_t service) { return service == SET_RTC_TIME || service == SET_RTC_DATE; }
constexpr bool is_dos_setting(std::uint8_t service) { return service == SET_DOS_TIME || service == SET_DOS_DATE; }

// Whether the request, of the interrupt given, sets one of the clocks.
constexpr bool sets_a_clock(std::uint8_t interrupt_number, std::uint8_t service) {
    return interrupt_number == BIOS_TIME_INTERRUPT ? is_rtc_setting(service)
                                                   : interrupt_number == DOS_INTERRUPT && is_dos_setting(service);
}
