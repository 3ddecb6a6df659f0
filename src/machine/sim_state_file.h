// Access to the state file. A user of the state opens PATH and takes an exclusive flock on it;
// the state is replaced by writing PATH.new.PID, syncing it and renaming it over
// PATH. A waiter that gets its lock on a file already renamed over opens PATH
// again, so runs take turns.
#pragma once

#include <string>

#include "machine/sim_state.h"

// Opens and locks the state at path and reads it; *lock_fd holds the lock until
// sim_unlock. Waits while another user holds it. Returns false with a reason.
bool sim_lock_and_read(const char* path, int* lock_fd, sim_state* state, std::string* reason);
void sim_unlock(int lock_fd);
// Replaces the state at path atomically; call with its lock held.
bool sim_write(const char* path, const sim_state* state, std::string* reason);
// Makes a new state at path, refusing one that exists.
bool sim_create(const char* path, const sim_state* state, std::string* reason);
