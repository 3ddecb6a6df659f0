// A real-time priority and locked memory for the few milliseconds in which a
// setting of the RTC must be made on time, so that neither a busy CPU nor a
// page brought back from swap delays it. Where the system refuses either, the
// run goes on as an ordinary process.
#pragma once

#include <sched.h>

struct host_priority {
    bool raised;        /* the policy below is to be given back */
    int policy;
    sched_param parameters;
    bool locked;        /* memory is locked until the restore */
};

// Raises this process to SCHED_FIFO and locks its memory, each where permitted,
// keeping in *saved what to give back.
void host_raise_priority(host_priority* saved);

// Gives back what host_raise_priority took.
void host_restore_priority(const host_priority* saved);
