// The guided comparison: the user presses Enter at the moment a reference
// clock shows a whole minute, or a time they typed; the RTC's time at that
// moment, to the millisecond, gives the offset and the correction by hand to
// make. The prompts and what went wrong go to the standard error stream; no
// clock is set and no command is run. A comparison that finds the clock
// right to within half a second is recorded in the journal as a check.
#pragma once

#include <string>

// Holds the dialogue on the standard input. inf_file is the information file;
// named: it was named on the command line, and goes into the command given.
// At Enter alone the file and its journal tell the error to expect, and with
// it the minute the reference showed; a typed time needs neither. Returns
// EXIT_DONE with *report set to the lines of the result for the standard
// output, EXIT_USAGE when the input ended before a comparison, or
// EXIT_MACHINE when the RTC could not be read or does not run; the message
// has been written then. The machine is left to be finished.
int guided_comparison(const char* inf_file, bool named, std::string* report);
