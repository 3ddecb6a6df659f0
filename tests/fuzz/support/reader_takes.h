// Whether the system's own reader takes the information file at path: what
// every later run would make of what a run left behind.
#pragma once

#include <string>

#include "infofile/read_inf_record.h"
#include "runtime/stream.h"

inline bool reader_takes(const std::string& path) {
    stream* file = stream_open(path.c_str(), "r");
    inf_record record = {};
    bool taken = file != nullptr && read_inf_record(file, &record);
    close_file_streams(nullptr);
    return taken;
}
