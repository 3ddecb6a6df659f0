// Locked memory for the wait before a setting of the RTC, and a real-time
// priority for its last few milliseconds, so that neither a page brought
// back from swap nor a busy CPU delays the setting. Where the system refuses
// either, the run goes on as an ordinary process. What was taken is kept
// here until it is given back.
#pragma once

// Locks the pages this process uses now and those it touches later, where
// permitted; what is to be given back starts afresh.
void host_lock_memory();

// Raises this process to SCHED_FIFO, where permitted, keeping the policy to
// give back.
void host_raise_priority();

// Gives back what host_lock_memory and host_raise_priority took.
void host_restore_priority();

// Whether the last host_lock_memory and host_raise_priority were granted.
bool host_memory_locked();
bool host_priority_raised();

// The system's error number for the last host_raise_priority's refusal; 0
// where it was granted, or the process already ran at real-time priority.
int host_priority_refusal();
