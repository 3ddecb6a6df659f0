// The information file opened for writing and locked as a run of skewadj
// locks it, and its record read: what a line appended to its journal by
// skewadj-status (a check, a shutdown) holds the file by.
#pragma once

#include <string>

#include "infofile/inf_record.h"

struct journal_line;
struct journal_state;
struct stream;

// Opens and locks the file and reads its record. Returns EXIT_DONE with
// *file open and locked, or the exit code with *why set to the line saying
// what failed and nothing left open.
int open_locked_record(const char* inf_file, stream** file, inf_record* record, std::string* why);

// Appends the line to the journal and lets go of the journal and the file.
// Returns EXIT_DONE, or EXIT_WRITE with *why set to not_recorded where the
// journal could not take the line (it has said why, and let go of it).
int append_and_release(journal_state* journal, stream* file, journal_line* line, const char* not_recorded,
                       std::string* why);
