/*
 * Converts the book of learned chips to text and back, and keeps it in a file. Reading collects a
 * bounded amount of text and hands it to the parser, which fills a separate book and passes it on
 * once every line has been accepted. Writing goes to a temporary file that is synced and then
 * renamed over the old one. Lookups change the book in memory alone, so a caller has to write it
 * for a change to last.
 */
#include "machine/chip/rtc_chip_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr const char* VERSION_LINE = "skewadj-rtc 1";
/* a file much longer than its devices' lines is no file of ours */
constexpr std::size_t LONGEST_FILE = 4096;

bool is_digit(char character) { return character >= '0' && character <= '9'; }

bool keepable_date(const std::string& date) {
    // The length is tested first, which keeps the fixed positions 4 and 7 inside the string.
    if (date.size() != RTC_CHIP_DATE_SIZE - 1 || date[4] != '-' || date[7] != '-') return false;
    for (std::size_t index = 0; index < date.size(); ++index) {
        if (index != 4 && index != 7 && !is_digit(date[index])) return false;
    }
    return true;
}

bool parse_evidence(const std::string& text, std::int32_t* evidence) {
    // Nine digits reach 999999999 at most, so the sum below cannot overflow 32 bits.
    if (text.empty() || text.size() > 9) return false;
    std::int32_t value = 0;
    for (char digit : text) {
        if (!is_digit(digit)) return false;
        value = value * 10 + (digit - '0');
    }
    *evidence = value;
    return true;
}

// Splits a line at single blanks.
int words_of(const std::string& line, std::string* words, int most) {
    // Two blanks in a row give an empty word, which the field checks then refuse. Text left after
    // the last word wanted, even a single trailing blank, returns most + 1, so a line with too
    // many fields fails the caller's count.
    int count = 0;
    std::size_t start = 0;
    while (count < most) {
        std::size_t blank = line.find(' ', start);
        words[count++] = line.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
        if (blank == std::string::npos) return count;
        start = blank + 1;
    }
    return most + 1;
}

bool parse_device_line(const std::string& line, rtc_chip_learned* learned) {
    constexpr int WORDS = 5;
    std::string words[WORDS];
    if (words_of(line, words, WORDS) != WORDS) return false;
    // These checks also bound the copies below: an accepted device and date fit their arrays with
    // the terminating zero. The entry may be partly filled when a line is refused, which is
    // harmless because the parser then drops its whole book.
    if (!rtc_chip_device_keepable(words[0].c_str()) || !rtc_chip_from_name(words[1].c_str(), &learned->kind) ||
        !parse_evidence(words[2], &learned->evidence) || !keepable_date(words[3])) {
        return false;
    }
    if (words[4] != "interrupt" && words[4] != "poll" && words[4] != "untried") return false;
    // The word maps to two flags: interrupt sets both, poll only the first, untried neither.
    learned->updates_tried = words[4] != "untried";
    learned->updates_trusted = words[4] == "interrupt";
    std::memcpy(learned->device, words[0].c_str(), words[0].size() + 1);
    std::memcpy(learned->date, words[3].c_str(), words[3].size() + 1);
    return true;
}

int sync_descriptor(int descriptor) {
    int status;
    do {
        status = fsync(descriptor);
    } while (status != 0 && errno == EINTR);
    return status;
}

bool write_whole(int descriptor, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // A write may take fewer bytes than asked, so each pass goes on from what is done. An
        // interrupted call is repeated; a result of zero counts as failure, or the loop might
        // never end.
        ssize_t written = write(descriptor, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// A rename changes the folder, not the file, so the folder needs its own sync for the new name to
// survive a power cut.
bool sync_folder_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    // A bare name gives ".", "/a.rtc" gives "/", and "/etc/a.rtc" gives "/etc".
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return false;
    bool synced = sync_descriptor(descriptor) == 0;
    close(descriptor);
    return synced;
}

}  // namespace

bool rtc_chip_device_keepable(const char* device) {
    std::size_t length = std::strlen(device);
    if (length == 0 || length >= RTC_CHIP_DEVICE_SIZE) return false;
    for (std::size_t index = 0; index < length; ++index) {
        // A blank would split the device into two words when read back. Bytes above 127 fail
        // whether char is signed or not: they are negative, or greater than '~'.
        if (device[index] <= ' ' || device[index] > '~') return false;
    }
    return true;
}

bool rtc_chip_parse(const std::string& text, rtc_chip_book* book) {
    *book = {};
    rtc_chip_book parsed = {};
    // The required final line end also means that each search for '\n' below finds one, so end is
    // a real position.
    if (text.size() > LONGEST_FILE || text.empty() || text.back() != '\n') return false;
    std::size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (first) {
            if (line != VERSION_LINE) return false;
            first = false;
            continue;
        }
        if (parsed.count == RTC_CHIP_DEVICES) return false;
        rtc_chip_learned* learned = &parsed.devices[parsed.count];
        if (!parse_device_line(line, learned)) return false;
        // The count is raised only after this loop, so the new entry is compared with earlier ones
        // and not with itself.
        for (int index = 0; index < parsed.count; ++index) {
            if (std::strcmp(parsed.devices[index].device, learned->device) == 0) return false;
        }
        ++parsed.count;
    }
    *book = parsed;
    return true;
}

std::string rtc_chip_text(const rtc_chip_book* book) {
    std::string text = std::string(VERSION_LINE) + "\n";
    for (int index = 0; index < book->count; ++index) {
        const rtc_chip_learned& learned = book->devices[index];
        // The order of words and the single blanks must match what parse_device_line expects.
        text += std::string(learned.device) + " " + rtc_chip_name(learned.kind) + " " +
                std::to_string(learned.evidence) + " " + learned.date + " " +
                rtc_chip_updates_word(&learned) + "\n";
    }
    return text;
}

rtc_chip_learned* rtc_chip_find(rtc_chip_book* book, const char* device, bool add) {
    for (int index = 0; index < book->count; ++index) {
        if (std::strcmp(book->devices[index].device, device) == 0) return &book->devices[index];
    }
    // An existing device is found even in a full book; only adding needs room and a path that can
    // be written.
    if (!add || book->count == RTC_CHIP_DEVICES || !rtc_chip_device_keepable(device)) return nullptr;
    rtc_chip_learned* learned = &book->devices[book->count++];
    *learned = {};
    std::memcpy(learned->device, device, std::strlen(device) + 1);
    // A placeholder in the accepted date form, so an entry with nothing learned can still be
    // written and parsed.
    std::memcpy(learned->date, "0001-01-01", RTC_CHIP_DATE_SIZE);
    learned->kind = RTC_CHIP_UNKNOWN;
    return learned;
}

const char* rtc_chip_updates_word(const rtc_chip_learned* learned) {
    if (!learned->updates_tried) return "untried";
    return learned->updates_trusted ? "interrupt" : "poll";
}

bool rtc_chip_read_file(const char* path, rtc_chip_book* book) {
    *book = {};
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer, and O_NOFOLLOW refuses a
    // symbolic link as the last part of the path.
    int descriptor = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (descriptor < 0) return false;
    std::string text;
    char buffer[1024];
    for (;;) {
        ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // The size is tested before appending, so the text stops at 5120 bytes at most, and the
        // parser refuses whatever exceeds LONGEST_FILE.
        if (got <= 0 || text.size() > LONGEST_FILE) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(descriptor);
    return rtc_chip_parse(text, book);
}

bool rtc_chip_write_file(const char* path, const rtc_chip_book* book) {
    // The process id keeps two runs from sharing a temporary file, and the same folder keeps the
    // rename within one file system.
    std::string fresh = std::string(path) + ".new." + std::to_string(getpid());
    int descriptor = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (descriptor < 0) return false;
    // The contents are synced before the rename; otherwise a power cut could leave the final name
    // on an incomplete file.
    bool written = write_whole(descriptor, rtc_chip_text(book)) && sync_descriptor(descriptor) == 0;
    // The descriptor is closed even after a failed write, and an error reported only at close
    // still stops the rename.
    if (close(descriptor) != 0) written = false;
    if (!written || rename(fresh.c_str(), path) != 0) {
        unlink(fresh.c_str());
        return false;
    }
    return sync_folder_of(path);
}
