#pragma once

#include <cstdint>

#include "infofile/inf_record.h"
#include "timecal/time_record.h"

// The whole seconds the automatic adjustment applies when the clock reads
// now: the factor times the time since the last automatic adjustment, plus
// the residue, as automatic_correction rounds and limits it. *residue becomes
// what that leaves owed; it may be the record's own residue.
std::int16_t owed_correction(const inf_record* record, const time_record* now, double* residue);

// The same with added seconds earned beside the factor's (what two rates owe
// beyond it).
std::int16_t owed_correction_beside(const inf_record* record, const time_record* now, double added, double* residue);
