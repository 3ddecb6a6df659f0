#include "machine/host/host_chip.h"

#include <cstring>
#include <ctime>

#include "machine/chip/rtc_chip_file.h"
#include "machine/host/host_rtc_device.h"
#include "machine/host/host_rtc_tick.h"
#include "machine/host/host_utc_calendar.h"

namespace {

constexpr int PATH_SIZE = 4096;

struct host_chip {
    bool told;      /* a file was named: what is learned is kept there */
    char path[PATH_SIZE];
    rtc_chip_book book;
    rtc_chip_learned device;
    bool changed;
};

host_chip chip;

void today(char* date) {
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    tm broken = {};
    if (!host_utc_broken_down(now.tv_sec, &broken)) broken = {};
    int year = broken.tm_year + 1900;
    int month = broken.tm_mon + 1;
    const int parts[] = {year / 1000 % 10, year / 100 % 10, year / 10 % 10, year % 10, -1, month / 10, month % 10, -1,
                   broken.tm_mday / 10, broken.tm_mday % 10};
    for (int index = 0; index < RTC_CHIP_DATE_SIZE - 1; ++index) {
        date[index] = parts[index] < 0 ? '-' : static_cast<char>('0' + parts[index]);
    }
    date[RTC_CHIP_DATE_SIZE - 1] = '\0';
}

}  // namespace

// A run that names no file trusts the update interrupt, as before it learned.
void host_chip_start() {
    chip = {};
    chip.device.kind = RTC_CHIP_PC;
    chip.device.updates_tried = true;
    chip.device.updates_trusted = true;
}

void host_chip_keep_at(const char* path) {
    std::size_t length = std::strlen(path);
    if (length >= PATH_SIZE) return;
    std::memcpy(chip.path, path, length + 1);
    chip.told = true;
    rtc_chip_read_file(path, &chip.book);
    const rtc_chip_learned* found = rtc_chip_find(&chip.book, host_rtc_path(), false);
    chip.device = {};
    chip.device.kind = RTC_CHIP_UNKNOWN;
    if (found != nullptr) chip.device = *found;
    if (found == nullptr) today(chip.device.date);
    bool trusted = chip.device.updates_tried && chip.device.updates_trusted;
    if (chip.device.kind == RTC_CHIP_UNKNOWN || !trusted) host_tick_poll_from_now();
    host_tick_closely(chip.device.kind != RTC_CHIP_KEEP);
}

rtc_chip_kind host_chip_kind() { return chip.device.kind; }

// A boundary that no kind explains after a tick from the update interrupt
// shows that tick to have been no boundary: the interrupt is emulated, and
// is not waited on again for this chip. A keep chip stays one, since only
// its tick, not its kind, is in doubt.
rtc_chip_verdict host_chip_judge(const rtc_chip_observation* seen, bool sighted_by_interrupt, rtc_chip_kind* kind) {
    rtc_chip_kind before = chip.device.kind;
    std::int32_t evidence = chip.device.evidence;
    rtc_chip_verdict verdict = rtc_chip_judge(seen, &chip.device.kind, &chip.device.evidence);
    if (verdict == RTC_CHIP_UNEXPLAINED && sighted_by_interrupt) {
        chip.device.updates_tried = true;
        chip.device.updates_trusted = false;
        host_tick_poll_from_now();
        if (before == RTC_CHIP_KEEP) {
            chip.device.kind = RTC_CHIP_KEEP;
            chip.device.evidence = evidence;
        }
    }
    if (chip.device.kind != before) today(chip.device.date);
    host_tick_closely(chip.device.kind != RTC_CHIP_KEEP);
    chip.changed = true;
    *kind = chip.device.kind;
    return verdict;
}

bool host_chip_updates_untried() { return !chip.device.updates_tried; }

void host_chip_updates_seen(bool trusted) {
    chip.device.updates_tried = true;
    chip.device.updates_trusted = trusted;
    chip.changed = true;
    if (!trusted) host_tick_poll_from_now();
}

void host_chip_finish() {
    if (!chip.told || !chip.changed) return;
    chip.changed = false;
    rtc_chip_learned* entry = rtc_chip_find(&chip.book, host_rtc_path(), true);
    if (entry == nullptr) return;
    std::memcpy(entry->date, chip.device.date, RTC_CHIP_DATE_SIZE);
    entry->kind = chip.device.kind;
    entry->evidence = chip.device.evidence;
    entry->updates_tried = chip.device.updates_tried;
    entry->updates_trusted = chip.device.updates_trusted;
    static_cast<void>(rtc_chip_write_file(chip.path, &chip.book));
}
