#pragma once

#include "infofile/inf_record.h"

// Creates a new information file with nothing learned yet.
void install_inf_file(const char* inf_file);

// Starts a new calibration period, keeping the adjustment factor.
void reset_inf_file(const char* inf_file);

// A new calibration period from now, with nothing learned yet or nothing
// kept but the factor: residue and total 0, both times now.
void start_record(inf_record* record, const time_record* now);
