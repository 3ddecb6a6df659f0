// A measuring aid for the virtual machine, built statically and run only in
// the guest:
//   rtcprobe phase [COUNT]   waits for COUNT (default 3) update interrupts of
//                            /dev/rtc0 and prints, for each, the fraction of
//                            the second of CLOCK_MONOTONIC and CLOCK_REALTIME
//                            at its arrival, and the system clock minus the
//                            RTC (read then, taken as UTC), in milliseconds
//   rtcprobe edge [COUNT]    finds COUNT (default 2) of the RTC's second
//                            boundaries by reading its seconds over and over
//                            for a few milliseconds around each (the PC's
//                            register through its ports, elsewhere through
//                            the driver), and prints for each the fraction of
//                            the second of CLOCK_MONOTONIC and CLOCK_REALTIME at
//                            the boundary, the system clock minus the RTC, the
//                            boundary's uncertainty, and the fraction of
//                            CLOCK_MONOTONIC_RAW (which no slew of the system
//                            clock moves); first the delay from
//                            the boundary to the arrival of the update interrupt
//                            at a process of ordinary priority, where the RTC
//                            has one
//   rtcprobe sleep [COUNT]   sleeps COUNT (default 30) times to an absolute
//                            CLOCK_MONOTONIC instant 200-300 ms ahead, at the
//                            real-time priority skewadj takes for its setting
//                            where allowed, and prints how late each woke, in
//                            milliseconds: the guest's timer alone, no RTC
//   rtcprobe run PROGRAM...  runs PROGRAM and prints its wall time and CPU
//                            time (user + system) in milliseconds; with
//                            RTCPROBE_QUIET set, PROGRAM's output is dropped
//   rtcprobe watch SECONDS   reads CLOCK_REALTIME over and over for SECONDS
//                            and prints the largest step back and forward
//                            between two readings, in milliseconds
//   rtcprobe slew [cancel]   prints the offset the kernel still has to slew
//                            the system clock by (adjtime), in milliseconds;
//                            cancel ends that slew first
//   rtcprobe ntp [on|off]    makes the kernel count the system clock as
//                            synchronised by NTP (on) or not (off), as a time
//                            daemon would, and prints "synchronised" or
//                            "unsynchronised"
// The RTC is /dev/rtc0, or the device RTCPROBE_RTC names.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/rtc.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/timex.h>
#include <sys/wait.h>
#include <unistd.h>

#include "rtcprobe_seconds.h"

namespace {

double fraction_ms(const timespec& when) { return when.tv_nsec / 1e6; }

double seconds_of(const timespec& when) { return when.tv_sec + when.tv_nsec / 1e9; }

int read_seconds(int descriptor, rtc_time* reading) {
    if (ioctl(descriptor, RTC_RD_TIME, reading) == 0) return 0;
    std::fprintf(stderr, "rtcprobe: RTC_RD_TIME: %s\n", std::strerror(errno));
    return -1;
}

double rtc_epoch_seconds(const rtc_time& reading) {
    tm broken = {};
    broken.tm_year = reading.tm_year;
    broken.tm_mon = reading.tm_mon;
    broken.tm_mday = reading.tm_mday;
    broken.tm_hour = reading.tm_hour;
    broken.tm_min = reading.tm_min;
    broken.tm_sec = reading.tm_sec;
    return static_cast<double>(timegm(&broken));
}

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
        if (read_seconds(descriptor, &reading) < 0) return 1;
        double rtc_seconds = rtc_epoch_seconds(reading);
        if (tick >= 0) {
            std::printf("tick monotonic=%.3f realtime=%.3f system_minus_rtc=%.3f\n", fraction_ms(monotonic),
                        fraction_ms(realtime), (seconds_of(realtime) - rtc_seconds) * 1e3);
        }
    }
    ioctl(descriptor, RTC_UIE_OFF, 0);
    return 0;
}

// Runs a probe on the RTC device, opened for it alone.
int on_rtc(int (*probe)(int descriptor, int count), int count) {
    const char* device = std::getenv("RTCPROBE_RTC");
    if (device == nullptr) device = "/dev/rtc0";
    int descriptor = open(device, O_RDONLY);
    if (descriptor < 0) {
        std::fprintf(stderr, "rtcprobe: %s: %s\n", device, std::strerror(errno));
        return 1;
    }
    int status = probe(descriptor, count);
    close(descriptor);
    return status;
}

double now_ms(clockid_t clock) {
    timespec now = {};
    clock_gettime(clock, &now);
    return seconds_of(now) * 1e3;
}

double wrapped_ms(double milliseconds) {
    double within = milliseconds - 1000.0 * static_cast<double>(static_cast<long long>(milliseconds / 1000.0));
    if (within < 0) within += 1000.0;
    if (within >= 500.0) within -= 1000.0;
    return within;
}

double within_second_ms(double milliseconds) {
    double within = wrapped_ms(milliseconds);
    return within < 0 ? within + 1000.0 : within;
}

// Sleeps until the monotonic instant given in milliseconds.
void sleep_until_ms(double instant_ms) {
    long long instant_ns = static_cast<long long>(instant_ms * 1e6);
    timespec moment = {static_cast<time_t>(instant_ns / 1000000000), static_cast<long>(instant_ns % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &moment, nullptr) == EINTR) {
    }
}

// One reading of the RTC's seconds, placed midway through the read on both
// clocks: through the driver a read can take milliseconds (an I2C chip).
struct seconds_reading {
    int second;
    double monotonic_ms; /* midway through the reading, as the clocks below */
    double realtime_ms;
    double raw_ms;
    double started_ms; /* CLOCK_MONOTONIC as the reading began and ended */
    double ended_ms;
};

bool read_seconds_at(int descriptor, seconds_reading* reading) {
    double monotonic_before = now_ms(CLOCK_MONOTONIC);
    double realtime_before = now_ms(CLOCK_REALTIME);
    double raw_before = now_ms(CLOCK_MONOTONIC_RAW);
    reading->second = rtc_seconds_register(descriptor);
    double monotonic_after = now_ms(CLOCK_MONOTONIC);
    double realtime_after = now_ms(CLOCK_REALTIME);
    double raw_after = now_ms(CLOCK_MONOTONIC_RAW);
    reading->monotonic_ms = (monotonic_before + monotonic_after) / 2;
    reading->realtime_ms = (realtime_before + realtime_after) / 2;
    reading->raw_ms = (raw_before + raw_after) / 2;
    reading->started_ms = monotonic_before;
    reading->ended_ms = monotonic_after;
    return reading->second >= 0;
}

struct edge_found {
    double edge_ms; /* CLOCK_MONOTONIC */
    double realtime_ms;
    double raw_ms;
    double system_minus_rtc_ms;
    double uncertainty_ms;
};

constexpr int EDGE_FOUND = 0;
constexpr int EDGE_FAILED = 1;
constexpr int EDGE_PASSED = 2; /* the first reading was past it already (woken late) */

// Finds one boundary by reading from from_ms on, one reading after another,
// within window_ms, the seconds before it being old_second.
int find_edge(int descriptor, double from_ms, double window_ms, int old_second, edge_found* found) {
    sleep_until_ms(from_ms);
    seconds_reading old_reading = {};
    if (!read_seconds_at(descriptor, &old_reading)) return EDGE_FAILED;
    if (old_reading.second != old_second) return EDGE_PASSED;
    seconds_reading new_reading = old_reading;
    double give_up_ms = old_reading.monotonic_ms + window_ms;
    for (;;) {
        if (!read_seconds_at(descriptor, &new_reading)) return EDGE_FAILED;
        if (new_reading.second != old_reading.second) break;
        old_reading = new_reading;
        if (new_reading.monotonic_ms > give_up_ms) {
            std::fprintf(stderr, "rtcprobe: no boundary within %.0f ms of the one expected\n", window_ms);
            return EDGE_FAILED;
        }
    }
    rtc_time reading = {};
    if (read_seconds(descriptor, &reading) < 0) return EDGE_FAILED;
    found->edge_ms = (old_reading.started_ms + new_reading.ended_ms) / 2;
    found->uncertainty_ms = (new_reading.ended_ms - old_reading.started_ms) / 2;
    double before_new_ms = new_reading.monotonic_ms - found->edge_ms;
    found->realtime_ms = new_reading.realtime_ms - before_new_ms;
    found->raw_ms = new_reading.raw_ms - before_new_ms;
    /* the RTC read after the boundary holds the new second, or, read
       through a slow bus, a later one */
    double rtc_ms = rtc_epoch_seconds(reading) * 1e3;
    rtc_ms -= 1000.0 * static_cast<double>(static_cast<long long>((now_ms(CLOCK_MONOTONIC) - found->edge_ms) / 1000.0));
    found->system_minus_rtc_ms = found->realtime_ms - rtc_ms;
    return EDGE_FOUND;
}

// Where a boundary lies: after *after_ms, within *span_ms (a reading and
// the sleep after the one before, 5 ms at least), the seconds after it
// *second. The RTC is read for up
// to 1100 ms with a sleep after each reading as long as the reading, and 5 ms
// at least. A search one reading after another through a whole second at
// real-time priority (the readings on an I2C bus keep the CPU 8-19 ms each)
// fills the 950 ms of each second after which the kernel throttles
// real-time processes, and the throttled gap, tens of milliseconds, falls on
// the boundary searched for next; at half the CPU the search stays clear of
// it, and at real-time priority a busy loop beside does not delay it.
bool locate_edge(int descriptor, double* after_ms, double* span_ms, int* second) {
    seconds_reading old_reading = {};
    if (!read_seconds_at(descriptor, &old_reading)) return false;
    double give_up_ms = old_reading.monotonic_ms + 1100.0;
    for (;;) {
        double reading_ms = old_reading.ended_ms - old_reading.started_ms;
        sleep_until_ms(old_reading.ended_ms + (reading_ms > 5.0 ? reading_ms : 5.0));
        seconds_reading new_reading = {};
        if (!read_seconds_at(descriptor, &new_reading)) return false;
        if (new_reading.second != old_reading.second) {
            *after_ms = old_reading.started_ms;
            *span_ms = new_reading.ended_ms - old_reading.started_ms;
            *second = new_reading.second;
            return true;
        }
        if (new_reading.monotonic_ms > give_up_ms) {
            std::fprintf(stderr, "rtcprobe: no boundary within 1100 ms\n");
            return false;
        }
        old_reading = new_reading;
    }
}

// The update interrupt, as an ordinary process sees it, gives the boundary
// to within its delay, which is printed first where the RTC has one (taken
// against the first boundary found closely). The boundary's place is then
// found roughly (locate_edge), and each boundary from the next on closely:
// by reading the seconds from 30 ms before it until they change, one
// reading after another, at real-time priority where allowed. The RTC holds
// its second somewhere within each reading, so the boundary lies between
// the start of the last reading of the old second and the end of the first
// of the new: it is taken midway, its uncertainty half that span (a reading
// the emulator stalled widens it). A search whose first reading shows the
// boundary passed already (the guest woke it late) is made again at the next
// second. With RTCPROBE_EDGE_WITHIN=MS, a boundary more uncertain than MS is
// found again at the next second too, up to four tries in all, and the least
// uncertain one printed.
int find_edges(int descriptor, int count) {
    if (!rtc_seconds_register_open(descriptor)) return 1;
    pollfd stale = {descriptor, POLLIN, 0};
    unsigned long report = 0;
    if (poll(&stale, 1, 0) == 1 && read(descriptor, &report, sizeof report) < 0) return 1;
    bool interrupt = ioctl(descriptor, RTC_UIE_ON, 0) == 0;
    if (!interrupt && errno != EINVAL) {
        std::fprintf(stderr, "rtcprobe: RTC_UIE_ON: %s\n", std::strerror(errno));
        return 1;
    }
    double arrival_ms = 0.0;
    if (interrupt) {
        pollfd watch = {descriptor, POLLIN, 0};
        if (poll(&watch, 1, 3000) != 1 || read(descriptor, &report, sizeof report) < 0) {
            std::fprintf(stderr, "rtcprobe: no update interrupt\n");
            return 1;
        }
        arrival_ms = now_ms(CLOCK_MONOTONIC);
        ioctl(descriptor, RTC_UIE_OFF, 0);
    }

    sched_param priority = {};
    priority.sched_priority = 50;
    bool real_time = sched_setscheduler(0, SCHED_FIFO, &priority) == 0;
    if (real_time) mlockall(MCL_CURRENT | MCL_FUTURE);
    double rough_ms = 0.0;
    double span_ms = 0.0;
    int second = 0;
    if (!locate_edge(descriptor, &rough_ms, &span_ms, &second)) return 1;
    const char* within = std::getenv("RTCPROBE_EDGE_WITHIN");
    double within_ms = within != nullptr ? std::atof(within) : 0.0;
    int boundary = 0;
    bool placed = false; /* the first boundary found closely has replaced the rough one */
    for (int edge = 1; edge <= count; ++edge) {
        edge_found best = {};
        bool any = false;
        for (int attempt = 0; attempt < 4; ++attempt) {
            ++boundary;
            edge_found found = {};
            int old_second = (second + boundary - 1) % 60;
            int outcome = find_edge(descriptor, rough_ms + 1000.0 * boundary - 30.0, span_ms + 100.0, old_second, &found);
            if (outcome == EDGE_FAILED) return 1;
            if (outcome == EDGE_PASSED) continue;
            if (!placed) {
                placed = true;
                span_ms = 0.0;
                if (interrupt) std::printf("interrupt delay=%.3f\n", wrapped_ms(arrival_ms - found.edge_ms));
                rough_ms = found.edge_ms - 1000.0 * boundary;
            }
            if (!any || found.uncertainty_ms < best.uncertainty_ms) best = found;
            any = true;
            if (within_ms <= 0.0 || best.uncertainty_ms <= within_ms) break;
        }
        if (!any) {
            std::fprintf(stderr, "rtcprobe: woke past the boundary four times\n");
            return 1;
        }
        std::printf("edge monotonic=%.3f realtime=%.3f system_minus_rtc=%.3f uncertainty=%.3f rt=%d raw=%.3f\n",
                    within_second_ms(best.edge_ms), within_second_ms(best.realtime_ms), best.system_minus_rtc_ms,
                    best.uncertainty_ms, real_time ? 1 : 0, within_second_ms(best.raw_ms));
    }
    return 0;
}

// The same sleep as skewadj's last one before a setting: SCHED_FIFO 10 with
// the memory locked. The instants fall at varying points of the second so
// that no periodic work of the guest lines up with them.
int sleep_lateness(int count) {
    sched_param priority = {};
    priority.sched_priority = 10;
    bool real_time = sched_setscheduler(0, SCHED_FIFO, &priority) == 0;
    if (real_time) mlockall(MCL_CURRENT | MCL_FUTURE);
    for (int round = 0; round < count; ++round) {
        double instant_ms = now_ms(CLOCK_MONOTONIC) + 200.0 + (round * 37) % 100;
        sleep_until_ms(instant_ms);
        std::printf("sleep late_ms=%.3f rt=%d\n", now_ms(CLOCK_MONOTONIC) - instant_ms, real_time ? 1 : 0);
    }
    return 0;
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

// Readings 0.1 ms apart: a step of the clock shows as a jump between two,
// a slew never does.
int watch_realtime(double seconds) {
    timespec first = {};
    clock_gettime(CLOCK_MONOTONIC, &first);
    timespec last = {};
    clock_gettime(CLOCK_REALTIME, &last);
    double most_back_ms = 0.0;
    double most_forward_ms = 0.0;
    long readings = 0;
    for (;;) {
        timespec pause = {0, 100000};
        nanosleep(&pause, nullptr);
        timespec now = {};
        clock_gettime(CLOCK_REALTIME, &now);
        ++readings;
        double moved_ms = (seconds_of(now) - seconds_of(last)) * 1e3;
        if (-moved_ms > most_back_ms) most_back_ms = -moved_ms;
        if (moved_ms > most_forward_ms) most_forward_ms = moved_ms;
        last = now;
        timespec mono = {};
        clock_gettime(CLOCK_MONOTONIC, &mono);
        if (seconds_of(mono) - seconds_of(first) >= seconds) break;
    }
    std::printf("watch readings=%ld back_ms=%.3f forward_ms=%.3f\n", readings, most_back_ms, most_forward_ms);
    return 0;
}

int slew(const char* setting) {
    if (setting != nullptr && std::strcmp(setting, "cancel") == 0) {
        timeval none = {0, 0};
        if (adjtime(&none, nullptr) != 0) {
            std::fprintf(stderr, "rtcprobe: adjtime: %s\n", std::strerror(errno));
            return 1;
        }
    }
    timeval left = {};
    if (adjtime(nullptr, &left) != 0) {
        std::fprintf(stderr, "rtcprobe: adjtime: %s\n", std::strerror(errno));
        return 1;
    }
    std::printf("slew remaining_ms=%.3f\n", left.tv_sec * 1e3 + left.tv_usec / 1e3);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "phase") == 0) {
        return on_rtc(watch_ticks, argc >= 3 ? std::atoi(argv[2]) : 3);
    }
    if (argc >= 2 && std::strcmp(argv[1], "edge") == 0) {
        return on_rtc(find_edges, argc >= 3 ? std::atoi(argv[2]) : 2);
    }
    if (argc >= 2 && std::strcmp(argv[1], "sleep") == 0) return sleep_lateness(argc >= 3 ? std::atoi(argv[2]) : 30);
    if (argc >= 3 && std::strcmp(argv[1], "run") == 0) return run(argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "ntp") == 0) return ntp(argc >= 3 ? argv[2] : nullptr);
    if (argc >= 3 && std::strcmp(argv[1], "watch") == 0) return watch_realtime(std::atof(argv[2]));
    if (argc >= 2 && std::strcmp(argv[1], "slew") == 0) return slew(argc >= 3 ? argv[2] : nullptr);
    std::fprintf(stderr, "usage: rtcprobe phase [COUNT] | rtcprobe edge [COUNT] | rtcprobe sleep [COUNT] | rtcprobe run PROGRAM [ARGUMENT...] | rtcprobe ntp [on|off] | rtcprobe watch SECONDS | rtcprobe slew [cancel]\n");
    return 2;
}
