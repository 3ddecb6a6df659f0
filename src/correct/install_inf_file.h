#pragma once

// Creates a new information file with nothing learned yet, and journals it.
void install_inf_file(const char* inf_file);
