/*
 * Gives the fuzz targets a directory of their own and whole-file reads and writes through plain
 * POSIX calls. The first work_path makes the directory, and a normal exit removes it.
 */
#include "support/work_files.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string>

#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

namespace {

std::string directory;

void remove_directory() {
    // The overload with an error code reports a failed removal there instead of throwing during
    // exit.
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
}

}  // namespace

std::string work_path(const char* name) {
    if (directory.empty()) {
        const char* base = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. mkdtemp replaces the X's in place, so pattern then
        // holds the real name.
        std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/skewadj-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) fuzz_fail("cannot make the work directory");
        directory = pattern;
        std::atexit(remove_directory);
    }
    return directory + "/" + name;
}

void write_bytes(const std::string& path, const void* bytes, std::size_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    fuzz_check(fd >= 0, "cannot create a work file");
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped; size 0
        // leaves an empty file.
        ssize_t done = ::write(fd, next, size);
        fuzz_check(done > 0, "cannot write a work file");
        next += done;
        size -= static_cast<std::size_t>(done);
    }
    ::close(fd);
}

void write_text(const std::string& path, const std::string& text) { write_bytes(path, text.data(), text.size()); }

std::string read_bytes(const std::string& path) {
    std::string bytes;
    int fd = ::open(path.c_str(), O_RDONLY);
    // A file that cannot be opened reads the same as an empty one.
    if (fd < 0) return bytes;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return bytes;
}

// abort skips the atexit handlers, so the work directory stays behind after a failure.
void fuzz_fail(const char* what) {
    __sanitizer_report_error_summary(what);
    std::abort();
}
