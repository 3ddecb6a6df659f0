// The warning that an adjustment may fight a time daemon: while the kernel
// counts the system clock synchronised, the daemon undoes any step and the
// kernel copies the system clock into the RTC every 11 minutes.
#pragma once

/* one line, without its newline */
inline constexpr const char* NTP_WARNING =
    "Warning: the system clock is synchronised by NTP; stop the time daemon, or stepping the clocks "
    "here will fight it.";

// Writes the warning to the standard error stream when the machine's kernel
// counts its system clock synchronised; otherwise, and when the machine cannot
// say, nothing.
void warn_if_synchronised();
