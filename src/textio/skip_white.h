#pragma once

#include <cstdint>

#include "textio/scan_state.h"

// Gets characters while they are white space and pushes the first other one
// back; -1 when that push back fails (the input has ended), else 0. White space on
// loan (a loan is asked for when none is held) is passed over in place, and
// the first other character, when the loan holds it, is left there unread
// rather than got and pushed back: the next get takes it all the same.
std::int16_t skip_white();
