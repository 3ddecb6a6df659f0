// skewadj-status --shutdown: the line the shipped unit writes as the machine
// shuts down, so that the time it spends off is known to the second rather
// than somewhere between the boot's last run and the next boot.
#pragma once

#include <string>

// Locks the information file and its journal as a run of skewadj does,
// reads the RTC at its tick and appends a shutdown line, synced: the
// reading to the second, no step, the file's record. An intent a run cut
// off left pending stays pending for the next run to settle, and the file
// is left as it was. Returns EXIT_DONE, or the exit code with *why set to
// the line saying what failed (a missing journal is not begun).
int record_shutdown(const char* inf_file, std::string* why);
