#pragma once

#include "infofile/inf_record.h"

// A new calibration period from now, with nothing learned yet or nothing
// kept but the factor: residue and total 0, both times now.
void start_record(inf_record* record, const time_record* now);
