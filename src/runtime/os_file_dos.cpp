#include "runtime/os_file.h"

#include <cstdint>

#include "runtime/dos_call.h"

namespace {

constexpr std::uint16_t CREATE = 0x3C00;
constexpr std::uint16_t OPEN_READ = 0x3D00;
constexpr std::uint16_t OPEN_READ_WRITE = 0x3D02;
constexpr std::uint16_t CLOSE = 0x3E00;
constexpr std::uint16_t READ = 0x3F00;
constexpr std::uint16_t WRITE = 0x4000;
constexpr std::uint16_t REMOVE = 0x4100;
constexpr std::uint16_t SEEK_FROM_START = 0x4200;
constexpr std::uint16_t SEEK_FROM_HERE = 0x4201;
constexpr std::uint16_t SEEK_FROM_END = 0x4202;
constexpr std::uint16_t GET_ATTRIBUTES = 0x4300;
constexpr std::uint16_t DEVICE_INFORMATION = 0x4400;
constexpr std::uint16_t EXIT = 0x4C00;
constexpr std::uint16_t CREATE_NEW = 0x5B00;
constexpr std::uint16_t RENAME = 0x5600;
constexpr std::uint16_t COMMIT = 0x6800;

/* file attributes */
constexpr std::uint16_t READ_ONLY = 0x01;
constexpr std::uint16_t VOLUME_LABEL = 0x08;
constexpr std::uint16_t DIRECTORY = 0x10;
/* device information: the handle is a device, not a file */
constexpr std::uint16_t IS_DEVICE = 0x80;

// A name that exists and is not a plain file, or is a read-only file when
// writing is asked, is refused before DOS opens anything.
bool may_open(const char* path, bool writing) {
    dos_request request = {GET_ATTRIBUTES, 0, 0, offset_of(path)};
    if (dos_call(&request)) return true;
    if ((request.cx & (DIRECTORY | VOLUME_LABEL)) != 0) return false;
    return !(writing && (request.cx & READ_ONLY) != 0);
}

void close_handle(int handle) {
    dos_request request = {CLOSE, static_cast<std::uint16_t>(handle), 0, 0};
    dos_call(&request);
}

}  // namespace

int os_file_open(const char* path, os_open_mode mode) {
    std::uint16_t function = OPEN_READ;
    switch (mode) {
        case OS_OPEN_READ:
            function = OPEN_READ;
            break;
        case OS_OPEN_UPDATE:
            function = OPEN_READ_WRITE;
            break;
        case OS_OPEN_REPLACE:
            function = CREATE;
            break;
        case OS_OPEN_CREATE_NEW:
            function = CREATE_NEW;
            break;
    }
    if (!may_open(path, mode != OS_OPEN_READ)) return -1;
    dos_request request = {function, 0, 0, offset_of(path)};
    if (dos_call(&request)) return -1;
    int handle = request.ax;
    // Device names such as CON or NUL open anywhere; they are not files.
    if (os_file_is_device(handle)) {
        close_handle(handle);
        return -1;
    }
    return handle;
}

// DOS's error codes say little the user could act on, and the program has
// no room for their words.
const char* os_file_failure(bool* missing) {
    *missing = false;
    return "";
}

int os_file_read(int handle, char* bytes, int count) {
    dos_request request = {READ, static_cast<std::uint16_t>(handle), static_cast<std::uint16_t>(count),
                           offset_of(bytes)};
    if (dos_call(&request)) return -1;
    return request.ax;
}

// A write of zero bytes would truncate the file there, so none is made; a
// short count means the disk is full.
int os_file_write(int handle, const char* bytes, int count) {
    if (count <= 0) return 0;
    dos_request request = {WRITE, static_cast<std::uint16_t>(handle), static_cast<std::uint16_t>(count),
                           offset_of(bytes)};
    if (dos_call(&request)) return -1;
    return request.ax == count ? 0 : -1;
}

int os_file_seek(int handle, long offset) {
    std::uint32_t position = static_cast<std::uint32_t>(offset);
    dos_request request = {SEEK_FROM_START, static_cast<std::uint16_t>(handle),
                           static_cast<std::uint16_t>(position >> 16), static_cast<std::uint16_t>(position)};
    return dos_call(&request) ? -1 : 0;
}

int os_file_step_back(int handle, int count) {
    std::uint32_t distance = static_cast<std::uint32_t>(-count);
    dos_request request = {SEEK_FROM_HERE, static_cast<std::uint16_t>(handle),
                           static_cast<std::uint16_t>(distance >> 16), static_cast<std::uint16_t>(distance)};
    return dos_call(&request) ? -1 : 0;
}

long os_file_seek_end(int handle) {
    dos_request request = {SEEK_FROM_END, static_cast<std::uint16_t>(handle), 0, 0};
    if (dos_call(&request)) return -1;
    return static_cast<long>((static_cast<std::uint32_t>(request.dx) << 16) | request.ax);
}

int os_file_sync(int handle) {
    dos_request request = {COMMIT, static_cast<std::uint16_t>(handle), 0, 0};
    return dos_call(&request) ? -1 : 0;
}

// One program runs at a time on DOS; the run has the file to itself.
int os_file_lock(int /*handle*/) { return 0; }
int os_file_lock_shared(int /*handle*/) { return 0; }

int os_file_close(int handle) {
    dos_request request = {CLOSE, static_cast<std::uint16_t>(handle), 0, 0};
    return dos_call(&request) ? -1 : 0;
}

// DOS removes only a file that is closed.
void os_file_discard(int handle, const char* path) {
    close_handle(handle);
    dos_request request = {REMOVE, 0, 0, offset_of(path)};
    dos_call(&request);
}

// DOS renames only onto a name that is free; ES is DS, so DI alone names the
// new name.
int os_file_rename(const char* from, const char* to) {
    dos_request removal = {REMOVE, 0, 0, offset_of(to)};
    dos_call(&removal);
    dos_request request = {RENAME, 0, 0, offset_of(from)};
    return dos_rename_call(&request, offset_of(to)) ? -1 : 0;
}

bool os_file_is_device(int handle) {
    dos_request request = {DEVICE_INFORMATION, static_cast<std::uint16_t>(handle), 0, 0};
    if (dos_call(&request)) return true;
    return (request.dx & IS_DEVICE) != 0;
}

bool os_device_whole_lines() { return false; }

bool os_standard_crlf() { return true; }

void os_start() {}

void os_exit(int code) {
    dos_request request = {static_cast<std::uint16_t>(EXIT | (code & 0xFF)), 0, 0, 0};
    dos_call(&request);
    __builtin_unreachable();
}
