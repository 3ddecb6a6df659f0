// skewadj-status --reading SECONDS: a check of the clock by hand that found
// it right, the correction it read (seconds to add, as skewadj is given
// them) recorded in the journal as a reading of the clock's error.
#pragma once

#include <string>

// Refuses a correction of half a second or more, which skewadj makes, with
// the command that makes it (naming inf_file where named); otherwise
// records the check and says so. Never returns.
[[noreturn]] void record_hand_check(const char* inf_file, bool named, double correction);

// The words for a check's correction: how far the RTC was off, fast or slow.
std::string check_text(double correction);
