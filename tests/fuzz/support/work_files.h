// The files the targets that run the system give it: a directory of the
// target's own under TMPDIR (run.sh points it at a memory file system where
// there is one, so that every sync a run makes costs nothing), removed with
// all it holds when the fuzzer ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The path of name in the target's directory, which is made on first use.
std::string work_path(const char* name);

void write_bytes(const std::string& path, const void* bytes, std::size_t size);
void write_text(const std::string& path, const std::string& text);
std::string read_bytes(const std::string& path);

// Reports a broken promise through the sanitizer's report channel (which
// stays open when the fuzzer silences the target's output) and aborts, so
// that the fuzzer keeps the input.
[[noreturn]] void fuzz_fail(const char* what);
inline void fuzz_check(bool holds, const char* what) {
    if (!holds) fuzz_fail(what);
}
