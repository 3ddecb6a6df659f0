// What skewadj has learned of each RTC chip: the .rtc file beside the
// information file (machine/chip/rtc_chip_file.h).
#pragma once

#include "machine/chip/rtc_chip_file.h"

// Reads the book beside inf_file; false (and an empty book) where the file
// is missing, not trusted or names no device.
bool read_rtc_chips(const char* inf_file, rtc_chip_book* book);
