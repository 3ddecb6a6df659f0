// A run of the system ends the process through process_exit, which calls
// _exit. The targets that run it link with _exit wrapped (-Wl,--wrap=_exit):
// while run_to_exit runs an operation, the end of the run comes back to it with
// the exit code instead of ending the process. By then the run has closed its
// files and finished its machine, and every frame between holds plain data
// only, so the jump leaves nothing undone.
#pragma once

// Runs operation(context). Returns the exit code the run ended with, or -1
// when the operation returned without ending the run.
int run_to_exit(void (*operation)(void* context), void* context);
