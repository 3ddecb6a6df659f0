// Locked memory for the wait before a setting of the RTC, and a real-time
// priority for its last few milliseconds, so that neither a page brought
// back from swap nor a busy CPU delays the setting. Where the system refuses
// either, the run goes on as an ordinary process.
#pragma once

#include <sched.h>

struct host_priority {
    bool raised;        /* the policy below is to be given back */
    int policy;
    sched_param parameters;
    bool locked;        /* memory is locked until the restore */
};

// Locks the pages this process uses now and those it touches later, where
// permitted; starts *saved afresh.
void host_lock_memory(host_priority* saved);

// Raises this process to SCHED_FIFO, where permitted, keeping in *saved the
// policy to give back.
void host_raise_priority(host_priority* saved);

// Gives back what host_lock_memory and host_raise_priority took.
void host_restore_priority(const host_priority* saved);
