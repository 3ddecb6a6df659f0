#include "machine/host/host_priority.h"

#include <cerrno>
#include <sched.h>
#include <sys/mman.h>

namespace {

/* above every ordinary process, below the kernel's interrupt threads (50) */
constexpr int SETTING_PRIORITY = 10;

struct host_priority {
    bool raised; /* the policy below is to be given back */
    int policy;
    sched_param parameters;
    bool locked; /* memory is locked until the restore */
    int refusal; /* the system's error number where the priority was refused */
};

host_priority saved;

}  // namespace

void host_lock_memory() {
    saved = {};
    /* only the pages already in use are locked now: locking the whole image
       would cost more than the wait it guards */
    saved.locked = mlockall(MCL_CURRENT | MCL_FUTURE | MCL_ONFAULT) == 0;
}

void host_raise_priority() {
    saved.policy = sched_getscheduler(0);
    if (saved.policy == SCHED_FIFO || saved.policy == SCHED_RR) return;
    if (saved.policy < 0 || sched_getparam(0, &saved.parameters) != 0) {
        saved.refusal = errno;
        return;
    }
    sched_param real_time = {};
    real_time.sched_priority = SETTING_PRIORITY;
    saved.raised = sched_setscheduler(0, SCHED_FIFO, &real_time) == 0;
    if (!saved.raised) saved.refusal = errno;
}

void host_restore_priority() {
    if (saved.locked) static_cast<void>(munlockall());
    if (saved.raised) static_cast<void>(sched_setscheduler(0, saved.policy, &saved.parameters));
}

bool host_memory_locked() { return saved.locked; }

bool host_priority_raised() { return saved.raised; }

int host_priority_refusal() { return saved.refusal; }
