#pragma once

// Starts a new calibration period, keeping the adjustment factor, and
// journals it.
void reset_inf_file(const char* inf_file);
