// Buffered text-mode streams over file descriptors, in the manner of the DOS
// runtime the program was written for: CR LF line ends on output (on Linux the
// standard streams end lines in LF, as its text mode does), 7-bit input with
// CR and NUL dropped, Ctrl-Z as the end of a file. A regular file is
// buffered; a device (a terminal, a pipe) is written a byte at a time on DOS
// and a line at a time on Linux.
#pragma once

struct stream;

extern stream* const std_in;
extern stream* const std_out;
extern stream* const std_err;

constexpr int STREAM_MAX = 20;          /* open at a time, standard streams included */
constexpr int STREAM_FILE_BUFFER = 1024; /* bytes buffered for a regular file */
/* buffers of STREAM_FILE_BUFFER bytes shared by all streams: a run opens a
   few files at a time, and DOS gives the program one 64 KB segment */
constexpr int STREAM_BUFFERS = 8;
constexpr int STREAM_LOAN_MOST = 128;    /* characters lent at a time: a field's width and its end */

// The path is kept, not copied: it must last the run, for the failure report
// of close_file_streams.
// Modes: "r" (existing file, read only), "w" (create or truncate), "r+"
// (existing file, read and write), "wx", which creates a new file and
// fails on an existing one, and "r+b", as "r+" but read as the bytes stand
// (no byte cut to 7 bits, CR and NUL kept, Ctrl-Z no end): for a file whose
// reader must see every byte to know it whole, and "rb", the same read
// only. Writing is text mode in every mode. Only regular files open; a
// read-only file (on Linux one without any write permission bit, whoever
// asks; on DOS one with the read-only attribute) does not open for writing.
// Returns null on failure.
stream* stream_open(const char* path, const char* mode);

// Takes an exclusive lock on the stream's file, waiting for it.
// Returns 0, or -1 when the file cannot be locked.
int stream_lock(stream* file);

// Takes a shared lock on the stream's file, waiting while another holds an
// exclusive one: readers see no record half rewritten. Returns 0 or -1.
int stream_lock_shared(stream* file);

// Writes one character; '\n' goes out as CR LF (LF alone on a standard
// stream of Linux). Returns the byte written (0 to 255) or -1; on a device
// written a line at a time, a failed write shows at the line's end.
int stream_put(stream* file, int ch);

// Reads one character, or -1 at the end of the file or on a read error.
int stream_get(stream* file);

// Lends the characters already buffered that stream_get would return as
// they stand: up to the first one it would translate, drop or end at (a
// byte with the top bit set, NUL, CR, Ctrl-Z; none in "r+b") and at most
// STREAM_LOAN_MOST.
// *bytes is set to the first; returns how many, 0 when none can be lent
// (nothing buffered, a character pushed back, output pending, the end met,
// or a standard stream, whose every read first lets out the lines held for
// the others). Nothing is consumed until stream_take.
int stream_lend(stream* file, const unsigned char** bytes);

// The first count of the characters just lent are got. The next call on the
// stream after stream_lend must be this one.
void stream_take(stream* file, int count);

// Pushes one character back; returns it, or -1 when it cannot be pushed.
int stream_unget(stream* file, int ch);

// Nonzero once the end of the file has been met.
int stream_eof(stream* file);

// Moves to an offset from the start, writing out pending output first.
// Returns 0 or -1.
int stream_seek(stream* file, long offset);

// Moves to the end, writing out pending output first. Returns the file's
// length in bytes, or -1.
long stream_seek_end(stream* file);

// Nonzero once a read of the file has failed (stream_get then reports the end
// of the file).
int stream_read_failed(stream* file);

// For a caller about to write its whole text again from a seek: the failures
// of earlier writes, flushes and syncs no longer count.
void stream_forget_failure(stream* file);

// Writes out pending output; returns 0 or -1.
int stream_flush(stream* file);

// Writes out pending output and syncs the file to the disk. Returns 0, or -1
// when this or any earlier write, flush or sync of the stream failed.
int stream_sync(stream* file);

// Removes the stream's file and closes the stream without writing anything
// more: for a file that a failed operation created. The lock, if any, is held
// until the file is gone.
void stream_discard(stream* file);

// Writes out, syncs to the disk (when written to since its last sync) and
// closes one stream: for a file whose failures are the caller's to judge,
// not the run's. Returns 0, or -1 when any write, flush, sync or close of it
// failed.
int stream_close(stream* file);

// Gives the file at from the name to, replacing any file of that name.
// Returns 0 or -1.
int stream_rename(const char* from, const char* to);

// Writes out, syncs to the disk (each written to since its last sync) and
// closes every stream opened with stream_open. Returns 0, or -1 when any
// write, flush, sync or close failed since the stream was opened; then
// *failed_path names the first such file.
int close_file_streams(const char** failed_path);

// Prepares the process: the standard streams, and a file-size limit that
// makes a write fail instead of ending the process.
void runtime_start();

// Writes out the standard streams and ends the process with the code.
[[noreturn]] void process_exit(int code);
