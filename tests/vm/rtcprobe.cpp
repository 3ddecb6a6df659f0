// A measuring aid for the virtual machine, built statically and run only in
// the guest:
//   rtcprobe phase [COUNT]   waits for COUNT (default 3) update interrupts of
//                            /dev/rtc0 and prints, for each, the fraction of
//                            the second of CLOCK_MONOTONIC and CLOCK_REALTIME
//                            at its arrival, and the system clock minus the
//                            RTC (read then, taken as UTC), in milliseconds
//   rtcprobe run PROGRAM...  runs PROGRAM and prints its wall time and CPU
//                            time (user + system) in milliseconds; with
//                            RTCPROBE_QUIET set, PROGRAM's output is dropped
//   rtcprobe ntp [on|off]    makes the kernel count the system clock as
//                            synchronised by NTP (on) or not (off), as a time
//                            daemon would, and prints "synchronised" or
//                            "unsynchronised"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/rtc.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/timex.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double fraction_ms(const timespec& when) { return when.tv_nsec / 1e6; }

double seconds_of(const timespec& when) { return when.tv_sec + when.tv_nsec / 1e9; }

// Measures count ticks of the open device.
int watch_ticks(int descriptor, int count) {
    if (ioctl(descriptor, RTC_UIE_ON, 0) < 0) {
        std::fprintf(stderr, "rtcprobe: RTC_UIE_ON: %s\n", std::strerror(errno));
        return 1;
    }
    /* the first report may be one that was pending before; it is not measured */
    for (int tick = -1; tick < count; ++tick) {
        pollfd watch = {descriptor, POLLIN, 0};
        if (poll(&watch, 1, 3000) != 1) {
            std::fprintf(stderr, "rtcprobe: no update interrupt\n");
            return 1;
        }
        unsigned long report = 0;
        if (read(descriptor, &report, sizeof report) < 0) {
            std::fprintf(stderr, "rtcprobe: read: %s\n", std::strerror(errno));
            return 1;
        }
        timespec monotonic = {};
        timespec realtime = {};
        clock_gettime(CLOCK_MONOTONIC, &monotonic);
        clock_gettime(CLOCK_REALTIME, &realtime);
        rtc_time reading = {};
        if (ioctl(descriptor, RTC_RD_TIME, &reading) < 0) {
            std::fprintf(stderr, "rtcprobe: RTC_RD_TIME: %s\n", std::strerror(errno));
            return 1;
        }
        tm broken = {};
        broken.tm_year = reading.tm_year;
        broken.tm_mon = reading.tm_mon;
        broken.tm_mday = reading.tm_mday;
        broken.tm_hour = reading.tm_hour;
        broken.tm_min = reading.tm_min;
        broken.tm_sec = reading.tm_sec;
        double rtc_seconds = static_cast<double>(timegm(&broken));
        if (tick >= 0) {
            std::printf("tick monotonic=%.3f realtime=%.3f system_minus_rtc=%.3f\n", fraction_ms(monotonic),
                        fraction_ms(realtime), (seconds_of(realtime) - rtc_seconds) * 1e3);
        }
    }
    ioctl(descriptor, RTC_UIE_OFF, 0);
    return 0;
}

int phase(int count) {
    int descriptor = open("/dev/rtc0", O_RDONLY);
    if (descriptor < 0) {
        std::fprintf(stderr, "rtcprobe: /dev/rtc0: %s\n", std::strerror(errno));
        return 1;
    }
    int status = watch_ticks(descriptor, count);
    close(descriptor);
    return status;
}

int run(char** program) {
    timespec start = {};
    timespec end = {};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
        if (std::getenv("RTCPROBE_QUIET") != nullptr) {
            int nowhere = open("/dev/null", O_WRONLY);
            dup2(nowhere, 1);
            dup2(nowhere, 2);
        }
        execvp(program[0], program);
        std::fprintf(stderr, "rtcprobe: %s: %s\n", program[0], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    rusage usage = {};
    if (wait4(child, &status, 0, &usage) < 0) return 1;
    clock_gettime(CLOCK_MONOTONIC, &end);
    double user_ms = usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3;
    double system_ms = usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
    std::printf("wall_ms=%.1f cpu_ms=%.2f user_ms=%.2f sys_ms=%.2f status=%d\n",
                (seconds_of(end) - seconds_of(start)) * 1e3, user_ms + system_ms, user_ms, system_ms,
                WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return 0;
}

// A daemon keeps STA_UNSYNC clear and the maximum error small; the kernel
// sets STA_UNSYNC again by itself once that error has grown past 16 s.
int ntp(const char* setting) {
    timex change = {};
    if (setting != nullptr && std::strcmp(setting, "on") == 0) {
        change.modes = ADJ_STATUS | ADJ_MAXERROR | ADJ_ESTERROR;
        change.status = 0;
    } else if (setting != nullptr && std::strcmp(setting, "off") == 0) {
        change.modes = ADJ_STATUS;
        change.status = STA_UNSYNC;
    } else if (setting != nullptr) {
        std::fprintf(stderr, "rtcprobe: ntp on|off, not %s\n", setting);
        return 2;
    }
    if (ntp_adjtime(&change) < 0) {
        std::fprintf(stderr, "rtcprobe: ntp_adjtime: %s\n", std::strerror(errno));
        return 1;
    }
    std::printf("%s\n", (change.status & STA_UNSYNC) != 0 ? "unsynchronised" : "synchronised");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "phase") == 0) return phase(argc >= 3 ? std::atoi(argv[2]) : 3);
    if (argc >= 3 && std::strcmp(argv[1], "run") == 0) return run(argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "ntp") == 0) return ntp(argc >= 3 ? argv[2] : nullptr);
    std::fprintf(stderr, "usage: rtcprobe phase [COUNT] | rtcprobe run PROGRAM [ARGUMENT...] | rtcprobe ntp [on|off]\n");
    return 2;
}
