// The one-line texts the host backend gives when the system refuses it, and
// the last of them, which the run prints after a request fails.
#pragma once

#include <cstddef>
#include <cstdint>

/* room for one failure line: a long device path and the system's reason */
constexpr std::size_t HOST_FAILURE_SIZE = 512;

// Writes "<what> <object>: <reason> (<ERRNO NAME>).\n" into text, for
// example "Cannot set real-time clock /dev/rtc0: Permission denied
// (EACCES).\n". The line is cut short to fit, always ending in a newline.
// When the RTC device is not there (its open gave ENOENT), a second line
// says what to do: load the driver, name another device, or know that a
// container or a virtual machine without an RTC cannot be corrected.
void host_describe_failure(char* text, std::size_t size, const char* what, const char* object,
                           int error_number);

// Starts a run with no failure yet, on the device named.
void host_failure_start(const char* device);

// Keeps host_describe_failure's line as the last failure. Returns
// MACHINE_FAILED, for the caller to return.
int host_fail(const char* what, const char* object, int error_number);

// Keeps the line for a request this backend does not answer. Returns
// MACHINE_FAILED.
int host_refuse(std::uint8_t interrupt_number, std::uint8_t service);

const char* host_failure_text();
