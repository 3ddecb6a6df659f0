// The system's reason for a refusal, in the words every message of the Linux
// programs gives it. Linux only: DOS keeps no such reasons.
#pragma once

#include <cstddef>

/* room for the longest reason and its name */
constexpr std::size_t OS_ERROR_TEXT_SIZE = 160;

// Writes "<reason> (<ERRNO NAME>)" for the error number into text, for
// example "No such file or directory (ENOENT)", or "<reason> (errno N)" for
// a number without a name. The text is cut short to fit and always ends in
// a NUL.
void os_error_text(int error_number, char* text, std::size_t size);
