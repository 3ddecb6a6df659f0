// Why the system refused the setting its real-time priority, in one line of
// the setting's trace: the error, whether the process may take any priority
// (CAP_SYS_NICE), how high it may go without (RLIMIT_RTPRIO), and whether a
// seccomp filter stands between (a sandboxed service's RestrictRealtime= and
// its system call filter refuse with EPERM whatever the other two allow).
// Read after both clocks are set, never on the way to the setting.
#pragma once

#include <cstddef>

// Writes "priority refused: EPERM (no CAP_SYS_NICE, RLIMIT_RTPRIO 0, a
// seccomp filter)" or the like, with a final LF, into text for the error
// number; cut short to fit, always ending in a NUL.
void host_describe_priority_refusal(int error_number, char* text, std::size_t size);
