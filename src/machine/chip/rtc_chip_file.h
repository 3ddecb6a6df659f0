// What has been learned of each RTC, kept beside the information file (its
// name with the extension .rtc), read by every run and written back when a
// setting taught something. Text, lines ending in LF:
//
//   skewadj-rtc 1
//   DEVICE KIND EVIDENCE DATE UPDATES
//
// one line per device: DEVICE its path (printable, no blank), KIND pc,
// restart, keep or unknown (rtc_chip.h), EVIDENCE the settings since it was
// learned that bore it out (0 or more), DATE the UTC day it was learned
// (YYYY-MM-DD), UPDATES `interrupt` where the update interrupt has been seen
// to come at the chip's boundaries and may be waited for, `poll` where it
// has shown itself emulated (it follows the setting instant, not the
// boundary) or the device has none, `untried` before either was seen. A file that departs from this in any
// way is not trusted: everything is learned again and the file rewritten.
#pragma once

#include <cstdint>
#include <string>

#include "machine/chip/rtc_chip.h"

constexpr int RTC_CHIP_DEVICES = 8;
constexpr int RTC_CHIP_DEVICE_SIZE = 128;
constexpr int RTC_CHIP_DATE_SIZE = 11;

struct rtc_chip_learned {
    char device[RTC_CHIP_DEVICE_SIZE];
    rtc_chip_kind kind;
    std::int32_t evidence;
    char date[RTC_CHIP_DATE_SIZE];
    bool updates_tried;   /* the update interrupt was set against a boundary */
    bool updates_trusted; /* and came with it */
};

// `interrupt`, `poll` or `untried`.
const char* rtc_chip_updates_word(const rtc_chip_learned* learned);

struct rtc_chip_book {
    int count;
    rtc_chip_learned devices[RTC_CHIP_DEVICES];
};

// The book a file's text holds; false (and an empty book) for a text that
// is not one.
bool rtc_chip_parse(const std::string& text, rtc_chip_book* book);
std::string rtc_chip_text(const rtc_chip_book* book);

// Whether a device's path can be kept in the file.
bool rtc_chip_device_keepable(const char* device);

// The device's entry; with add, a new one (nothing learned, the update
// interrupt untried) where there is none and room for it. Null otherwise.
rtc_chip_learned* rtc_chip_find(rtc_chip_book* book, const char* device, bool add);

// Reads the file at path into *book: false, with an empty book, when it is
// missing, unreadable or malformed.
bool rtc_chip_read_file(const char* path, rtc_chip_book* book);

// Writes *book to path whole: a new file beside it, synced, renamed over it,
// the folder synced. Returns false where any step failed (path unchanged).
bool rtc_chip_write_file(const char* path, const rtc_chip_book* book);
