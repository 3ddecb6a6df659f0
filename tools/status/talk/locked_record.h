// The information file opened for writing and locked as a run of skewadj
// locks it, and its record read: what a line appended to its journal by
// skewadj-status (a check, a shutdown) holds the file by.
#pragma once

#include <string>

#include "infofile/inf_record.h"

struct stream;

// Opens and locks the file and reads its record. Returns EXIT_DONE with
// *file open and locked, or the exit code with *why set to the line saying
// what failed and nothing left open.
int open_locked_record(const char* inf_file, stream** file, inf_record* record, std::string* why);
