#pragma once

// Creates a new information file with nothing learned yet.
void install_inf_file(const char* inf_file);

// Starts a new calibration period, keeping the adjustment factor.
void reset_inf_file(const char* inf_file);
