// The operating system's side of the streams: files by handle, and the start
// and end of the process. Each platform has its own file implementing these,
// and the build chooses one; the stream logic above them is shared.
#pragma once

// What an open asks for. The rules are the same everywhere: only regular
// files open, a read-only file does not open for writing, and a new file is
// never made over an existing one.
enum os_open_mode {
    OS_OPEN_READ,         /* existing file, read only */
    OS_OPEN_UPDATE,       /* existing file, read and write */
    OS_OPEN_REPLACE,      /* create or truncate, write only */
    OS_OPEN_CREATE_NEW,   /* create, failing on an existing file; write only */
};

/* handles of the standard streams */
constexpr int OS_STDIN = 0;
constexpr int OS_STDOUT = 1;
constexpr int OS_STDERR = 2;

// Returns a handle, or -1 when the file cannot be opened as asked.
int os_file_open(const char* path, os_open_mode mode);

// Why the last open for writing, or lock, that failed was refused, for the
// line under the message that reports it: the system's reason as the Linux
// messages give it ("No such file or directory (ENOENT)"; a directory "Is a
// directory (EISDIR)", a file without any write permission bit "Permission
// denied (EACCES)", another kind of file "Not a regular file"), and whether
// it is that nothing is at the path. Empty where the platform keeps no
// reason (DOS) or the open gave none. Opens for reading only, which test
// whether a file is there, leave it as it was.
const char* os_file_failure(bool* missing);

// Reads up to count bytes. Returns the number read, 0 at the end, -1 on error.
int os_file_read(int handle, char* bytes, int count);

// Writes all count bytes. Returns 0, or -1 when not all were written.
int os_file_write(int handle, const char* bytes, int count);

// Moves to an offset from the start, or back by count bytes from the
// current position. Return 0 or -1.
int os_file_seek(int handle, long offset);
int os_file_step_back(int handle, int count);
// Moves to the end; returns the file's length, or -1.
long os_file_seek_end(int handle);

// Makes what was written durable. Returns 0 or -1.
int os_file_sync(int handle);

// Takes an exclusive lock, waiting for it. Returns 0 or -1.
int os_file_lock(int handle);
// Takes a shared lock, for a reader that must not see a rewrite half done.
int os_file_lock_shared(int handle);

// Returns 0, or -1 when the close reported a failure.
int os_file_close(int handle);

// Removes the file and closes its handle, in the order the platform needs
// for a file that is open.
void os_file_discard(int handle, const char* path);

// Gives the file at from the name to, replacing a file of that name. Where
// the platform cannot replace in one step the old file is removed first, and
// a crash between the two leaves only the file at from. Returns 0 or -1.
int os_file_rename(const char* from, const char* to);

// True when the handle is a device (a terminal, a pipe) rather than a file.
bool os_file_is_device(int handle);

// Whether output to a device goes out a whole line per write (Linux, where
// each write is a system call) or unbuffered, a byte per write (DOS, as its
// runtime does). The bytes and their order are the same either way.
bool os_device_whole_lines();

// Whether the standard streams end their lines in CR LF, as the platform's
// text mode does (DOS), or in LF alone (Linux). Files always take CR LF: they
// move between machines.
bool os_standard_crlf();

// Prepares the process before the first stream is used.
void os_start();

// Ends the process with the code; the streams are already written out.
[[noreturn]] void os_exit(int code);
