// Access to the state file. A user of the state opens PATH and takes an
// exclusive flock on it; the state is replaced by writing PATH.new.PID,
// syncing it and renaming it over PATH, then syncing the directory. A waiter
// that gets its lock on a file already renamed over opens PATH again, so runs
// take turns.
//
// A run saves its state more than once while it holds it (sim_save): the new
// file is locked before it is renamed over PATH, and the lock on the file it
// replaces is let go only after the rename (a run lets go of all of them at
// its end). So PATH is locked at every instant of the run, and every waiter,
// whether it opened the old file or the new one, waits on until the run ends.
#pragma once

#include <string>

#include "machine/sim/sim_state.h"

// Opens and locks the state at path and reads it; *lock_fd holds the lock until
// sim_unlock. Waits while another user holds it. Returns false with a reason.
bool sim_lock_and_read(const char* path, int* lock_fd, sim_state* state, std::string* reason);
void sim_unlock(int lock_fd);
// Replaces the state at path atomically; call with its lock held, and let go
// of it right after. The directory's sync is tried but not required.
bool sim_write(const char* path, const sim_state* state, std::string* reason);
// Replaces the state at path atomically and durably, the directory synced,
// keeping the lock held on *lock_fd: on return *lock_fd locks the file now at
// path, and *replaced_fd (or -1) still locks the file it replaced, for the
// caller to let go of with sim_unlock when time matters less: closing the last
// descriptor of a replaced file frees it, which takes as long as a sync.
// Returns false with a reason when the state is not saved; when only the
// directory's sync failed, path holds the new state all the same.
bool sim_save(const char* path, const sim_state* state, int* lock_fd, int* replaced_fd, std::string* reason);
// Makes a new state at path, refusing one that exists.
bool sim_create(const char* path, const sim_state* state, std::string* reason);
