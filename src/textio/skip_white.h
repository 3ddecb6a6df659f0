#pragma once

#include <cstdint>

#include "textio/scan_state.h"

// Gets characters while they are white space and pushes the first other one
// back; -1 when that push back fails (the input has ended), else 0.
std::int16_t skip_white();
