#include "machine/host/host_failure.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "machine/machine_ops.h"
#include "runtime/os_error.h"

namespace {

/* the open of the RTC device that found no such file: no device, or a name mistyped */
bool no_rtc_device(const char* what, int error_number) {
    return error_number == ENOENT && std::strcmp(what, "Cannot open real-time clock") == 0;
}

constexpr const char* NO_RTC_ADVICE =
    "Load the RTC's kernel driver (modprobe rtc_cmos on a PC) or name the device with "
    "SKEWADJ_MACHINE=host:/dev/rtcN; a container, or a virtual machine without an RTC, has no clock to "
    "correct.\n";

char failure[HOST_FAILURE_SIZE];

}  // namespace

void host_describe_failure(char* text, std::size_t size, const char* what, const char* object,
                           int error_number) {
    char reason[OS_ERROR_TEXT_SIZE];
    os_error_text(error_number, reason, sizeof reason);
    int length = std::snprintf(text, size, "%s %s: %s.\n", what, object, reason);
    /* a line cut short by the buffer still ends the way every failure line does */
    if (length < 0 || static_cast<std::size_t>(length) >= size) {
        text[size - 2] = '\n';
        text[size - 1] = '\0';
        return;
    }
    /* the advice follows only whole, so a short buffer keeps just the failure */
    std::size_t used = static_cast<std::size_t>(length);
    if (no_rtc_device(what, error_number) && used + std::strlen(NO_RTC_ADVICE) < size) {
        std::memcpy(text + used, NO_RTC_ADVICE, std::strlen(NO_RTC_ADVICE) + 1);
    }
}

void host_failure_start(const char* device) {
    static_cast<void>(
        std::snprintf(failure, sizeof failure, "No request of the real-time clock %s has failed.\n", device));
}

int host_fail(const char* what, const char* object, int error_number) {
    host_describe_failure(failure, sizeof failure, what, object, error_number);
    return MACHINE_FAILED;
}

int host_refuse(std::uint8_t interrupt_number, std::uint8_t service) {
    static_cast<void>(std::snprintf(failure, sizeof failure,
                                    "The host machine does not answer interrupt %02Xh service %02Xh.\n",
                                    static_cast<unsigned>(interrupt_number), static_cast<unsigned>(service)));
    return MACHINE_FAILED;
}

const char* host_failure_text() { return failure; }
