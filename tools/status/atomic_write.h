#pragma once

#include <string>

// Replaces the file at path with text in one step, as the node exporter's
// textfile collector needs: the text goes to a new file in the same folder
// (a name not ending in .prom, so the collector never reads it half
// written), is synced, made readable to all and renamed over path; the
// folder is synced after. Returns true, or false with nothing left behind
// but the old file.
bool write_file_atomically(const char* path, const std::string& text);
