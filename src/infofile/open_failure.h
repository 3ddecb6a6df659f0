// A run whose information file did not open ends telling why, so that an
// administrator can see it, and where the service's file is.
#pragma once

#include <cstdint>

// Ends the run with the code after the message that the information file
// could not be opened (its %s the path): on the machine that explains them,
// the lines of explain_open_failure, then the usage text.
[[noreturn]] void end_run_unopened(const char* message, const char* inf_file, std::int16_t code);

// On a machine whose runs explain the system's refusals (the host): the
// system's reason in one line ("No such file or directory (ENOENT)."), and,
// when the default file is missing but the service's information file is
// there, one more naming it. Nothing on the simulated PC, nor on DOS.
void explain_open_failure(const char* inf_file);
