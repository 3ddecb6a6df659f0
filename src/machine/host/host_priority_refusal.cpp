/*
 * Gathers the error's name, the capability, the priority limit and the seccomp mode into one line
 * of text. A probe that fails puts its own "unknown" into the line instead of stopping it. The
 * probes tell the state at the time of this call, while the error number is the caller's, kept
 * from the refusal itself.
 */
#include "machine/host/host_priority_refusal.h"

#include <cstdio>
#include <cstring>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int NAME_SIZE = 24;

/* capget: the C library has no call of its own for it */
const char* nice_capability() {
    __user_cap_header_struct header = {};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    // Version 3 of the call fills two 32-bit words for each set, so a single struct would be
    // overrun.
    __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, sets) != 0) return "CAP_SYS_NICE unknown";
    // CAP_SYS_NICE is 23, hence bit 23 of word 0; only the effective set counts for a permission
    // check.
    bool held = (sets[CAP_SYS_NICE / 32].effective & (1U << (CAP_SYS_NICE % 32))) != 0;
    return held ? "CAP_SYS_NICE held" : "no CAP_SYS_NICE";
}

void real_time_limit(char* text, std::size_t size) {
    rlimit limit = {};
    if (getrlimit(RLIMIT_RTPRIO, &limit) != 0) {
        static_cast<void>(std::snprintf(text, size, "unknown"));
    } else if (limit.rlim_cur == RLIM_INFINITY) {
        static_cast<void>(std::snprintf(text, size, "unlimited"));
    } else {
        static_cast<void>(std::snprintf(text, size, "%llu", static_cast<unsigned long long>(limit.rlim_cur)));
    }
}

/* 2 is the filter mode; a filter may refuse the question itself */
const char* seccomp_state() {
    int mode = prctl(PR_GET_SECCOMP, 0, 0, 0, 0);
    if (mode == 2) return "a seccomp filter";
    if (mode == 0) return "no seccomp filter";
    return "seccomp unknown";
}

}  // namespace

void host_describe_priority_refusal(int error_number, char* text, std::size_t size) {
    char name[NAME_SIZE];
    // Null for a number the C library has no name for, which is then given as digits.
    const char* known = strerrorname_np(error_number);
    if (known != nullptr) {
        static_cast<void>(std::snprintf(name, sizeof name, "%s", known));
    } else {
        static_cast<void>(std::snprintf(name, sizeof name, "errno %d", error_number));
    }
    char limit[NAME_SIZE];
    real_time_limit(limit, sizeof limit);
    int length = std::snprintf(text, size, "priority refused: %s (%s, RLIMIT_RTPRIO %s, %s)\n", name,
                               nice_capability(), limit, seccomp_state());
    /* a line cut short still ends as a line */
    if (length < 0 || static_cast<std::size_t>(length) >= size) {
        // Needs a size of at least 2; with 10, the LF replaces the ninth character and the NUL
        // stays tenth.
        text[size - 2] = '\n';
        text[size - 1] = '\0';
    }
}
