// A machine for unit tests: it answers each request from a script and records
// every request it was asked, so that tests can assert exact sequences.
#pragma once

#include <cstdint>

#include "machine/machine_ops.h"

constexpr int SCRIPT_MAX = 64;      /* rows of a script */
constexpr int RECORD_MAX = 4096;    /* requests recorded, the rest only counted */

// One row of the script: the request it expects (interrupt and AH) and, for a
// read, the CX and DX it answers. A row answers `repeat` requests in a row.
struct script_row {
    std::uint8_t interrupt_number;
    std::uint8_t service;
    std::int16_t cx;
    std::int16_t dx;
    int repeat;
    bool fail;
};

// One request as the machine saw it: CX and DX of the answer for a read, of
// the request for a setting.
struct recorded_request {
    std::uint8_t interrupt_number;
    std::uint8_t service;
    std::int16_t cx;
    std::int16_t dx;
    bool failed;
};

// Starts a new script; the rows are copied. Every request past the script's
// end, or one that does not match its row, is refused and marked unexpected.
void scripted_start(const script_row* rows, int count);

int scripted_request_count();
const recorded_request* scripted_requests();
bool scripted_unexpected();   /* a request that the script did not foresee */

// Fails the countdown-th request from now (1 = the next one) whatever the
// script says, as a fault-injecting wrapper would; 0 turns it off.
void scripted_fail_at(int countdown);

// Milliseconds of the machine's own time: 1 per request, as on the simulated PC.
const machine_ops* scripted_machine();
