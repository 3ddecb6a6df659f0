// Access to the state file. A user of the state opens PATH and takes an
// exclusive flock on it, then reads it (sim_state_slots.h gives its layout).
//
// A save overwrites, in place, the slot that does not hold the state, and
// syncs the file's data; a crash in the middle of it leaves the other slot,
// and so the state before it, whole. A save that fails marks its slot as
// holding nothing, so the state before it stays the file's even when the
// bytes reach the disk later. No rename is needed, so PATH stays the file
// that its user locked.
//
// A file of version 1, 2 or 3, one whose state has outgrown its slots, and one
// its user may not write are replaced instead: a new file PATH.new.PID is
// written with the state in slot 0, synced and renamed over PATH, then the
// directory is synced. The new file is locked before the rename and the lock
// on the file it replaces is let go only after it (a run lets go of all of
// them at its end), so PATH is locked at every instant; a waiter whose lock
// turns out to be on a replaced file opens PATH again, so runs take turns.
#pragma once

#include <string>

#include "machine/sim/sim_state.h"
#include "machine/sim/sim_state_slots.h"

// The state file as its user holds it: locked on fd until sim_unlock.
struct sim_held_file {
    int fd;
    bool writable; /* fd may write the file in place */
    std::int64_t size; /* the file's length, bytes */
    sim_slot_place place;
};

// Opens and locks the state at path and reads it. Waits while another user
// holds it. Returns false with a reason.
bool sim_lock_and_read(const char* path, sim_held_file* held, sim_state* state, std::string* reason);
void sim_unlock(sim_held_file* held);
// Saves the state durably, keeping the lock held: on return held locks the
// file now at path, and *replaced_fd (or -1) still locks the file that a
// replacement put aside, for the caller to let go of with sim_unlock_replaced
// when time matters less: closing the last descriptor of a replaced file
// frees it, which takes as long as a sync. Returns false with a reason when
// the state is not saved; the file then holds the state before (but when
// only a replacement's directory sync failed, path holds the new state).
bool sim_save(const char* path, const sim_state* state, sim_held_file* held, int* replaced_fd, std::string* reason);
void sim_unlock_replaced(int replaced_fd);
// Makes a new state at path, refusing one that exists.
bool sim_create(const char* path, const sim_state* state, std::string* reason);
