// The host backend's answer to the clock requests in the order a run makes
// them: what one request leaves for the next is host_protocol.cpp's alone.
#pragma once

#include <cstdint>

#include "machine/regs.h"

// Starts a run's requests afresh. set_at_tick and plain_setting are the
// benchmark's switches SKEWADJ_HOST_SET_AT_TICK and SKEWADJ_HOST_PLAIN_SET.
void host_protocol_start(bool set_at_tick, bool plain_setting);

// Answers one request of interrupt 1Ah or 21h. Returns MACHINE_OK or
// MACHINE_FAILED.
int host_protocol_request(std::uint8_t interrupt_number, register_block* block);

// Gives back a priority still held, at the end of the run.
void host_protocol_finish();
