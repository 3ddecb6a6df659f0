#pragma once

#include <cstdint>

// The automatic adjustment (manual_seconds 0) or a manual correction by
// manual_seconds, with the record of the information file at inf_file.
void adjust_clock(const char* inf_file, std::int16_t manual_seconds);
