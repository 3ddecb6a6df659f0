#pragma once

#include "infofile/inf_record.h"

struct stream;

// Opens the existing information file for reading and writing, locks it for
// the rest of the run, and reads the record. Ends the run when the file cannot
// be opened (with the usage text), cannot be read, or does not hold a valid
// record; neither file nor clock has been changed then. The file stays open,
// positioned after the text read.
void read_inf_file(const char* inf_file, stream** file, inf_record* record);
