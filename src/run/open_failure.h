// What follows the message that the information file did not open, so that
// an administrator can see why, and where the service's file is.
#pragma once

// On a machine whose runs explain the system's refusals (the host): the
// system's reason in one line ("No such file or directory (ENOENT)."), and,
// when the default file is missing but the service's information file is
// there, one more naming it. Nothing on the simulated PC, nor on DOS.
void explain_open_failure(const char* inf_file);
