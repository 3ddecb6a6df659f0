// A check that found the clock right: the correction by hand it read is
// under half a second, nothing to correct, and it goes into the journal as
// a reading of the clock's error without a clock being touched.
#pragma once

#include <string>

// True when a correction of that many seconds rounds to none, as skewadj
// rounds the seconds it is given: under half a second either way.
bool is_within_half_second(double correction);

// Locks the information file and its journal as a run of skewadj does,
// settles an intent a run cut off left pending, reads the RTC at its tick
// and appends a check line holding correction (seconds to add, as skewadj
// is given them), synced. Returns EXIT_DONE, or the exit code with *why set
// to the line saying what failed; the file is then as it was.
int record_check(const char* inf_file, double correction, std::string* why);
