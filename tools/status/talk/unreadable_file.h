// Why the information file could not be opened for reading, for the line
// that says so.
#pragma once

#include <string>

// "Unable to open file '<path>' for reading: <reason> (<ERRNO NAME>).\n",
// the reason found by trying the path again: the system's refusal, a
// directory, or another kind of file that is not a regular one. Without a
// reason (the file has become readable since) the line ends at "reading.".
std::string describe_unreadable_file(const char* path);
