// The guided comparison: the user presses Enter at the moment a reference
// clock shows a whole minute, or a time they typed; the RTC's time at that
// moment, to the millisecond, gives the offset and the correction by hand to
// make. The prompts and what went wrong go to the standard error stream; no
// clock is set and no command is run.
#pragma once

#include <string>

// Holds the dialogue on the standard input. inf_file is the information file
// named on the command line, or null for the default, and goes into the
// command given. Returns EXIT_DONE with *report set to the lines of the
// result for the standard output, EXIT_USAGE when the input ended before a
// comparison, or EXIT_MACHINE when the RTC could not be read or does not
// run; the message has been written then. The machine is left to be finished.
int guided_comparison(const char* inf_file, std::string* report);
