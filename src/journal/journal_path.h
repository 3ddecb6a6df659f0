#pragma once

/* the longest path of a journal, its NUL included */
constexpr int JOURNAL_PATH_SIZE = 260;

// The information file's path with its extension replaced by extension
// (".jnl", with its point), or extension added where the last name has
// none. Returns false when the result would not fit in JOURNAL_PATH_SIZE.
bool journal_path(const char* inf_file, const char* extension, char* path);
