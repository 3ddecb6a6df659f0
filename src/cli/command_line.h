#pragma once

#include <cstdint>

#include "infofile/default_inf_file.h"

constexpr std::int16_t OP_INSTALL = 0;
constexpr std::int16_t OP_ADJUST = 1;
constexpr std::int16_t OP_RESET = 3;
constexpr std::int16_t OP_HOUR_FORWARD = 4;
constexpr std::int16_t OP_HOUR_BACK = 5;


// Fills the operation, the seconds of a manual correction (0: automatic) and
// the information file's path, or ends the run after the usage text or an
// argument error. The path points into the argument vector, so any length
// passes.
void parse_command_line(int argc, char** argv, std::int16_t* op_code, std::int16_t* manual_seconds,
                        const char** inf_file);

// Runs the operation and ends the run.
[[noreturn]] void run_operation(std::int16_t op_code, std::int16_t manual_seconds, const char* inf_file);
