// The state file, version 4: a header and two slots, each able to hold a
// whole state, so that a save can overwrite one in place while the other
// keeps the state before it:
//
//   skewadj-sim state 4
//   slots SIZE
//   slot 0, from the end of the header on
//   slot 1, from byte SIZE on
//
// SIZE, a multiple of 4096 up to 2^30, is each slot's share of the file: a
// slot holds at most SIZE less the header's length. A slot is a line and a
// state's body (sim_state_text.h, from its true line to its end line):
//
//   slot SEQUENCE LENGTH CHECK
//   the body, LENGTH bytes
//
// SEQUENCE (1 or more) counts the saves; CHECK is the CRC-32 of the slot
// line up to the blank before CHECK followed by the body, eight upper-case
// hexadecimal digits. The file holds the state of the slot with the higher
// SEQUENCE among those whose CHECK holds; what follows a slot's body up to
// the next slot (zeros, or an older body's end) means nothing, and slot 1
// may be absent. A file with no such
// slot, or two of one SEQUENCE, is damaged. Version 3 is the same with
// bodies of the layout before the power line; it is read, and replaced at
// its first save.
#pragma once

#include <cstdint>
#include <string>

#include "machine/sim/sim_state.h"

// Where a file holds its state, and so where the next save goes.
struct sim_slot_place {
    bool slotted;           /* false for a version 1, 2 or 3 file, which a save rewrites whole */
    std::int64_t slot_size; /* bytes */
    int newest;             /* the slot that holds the state */
    std::int64_t sequence;  /* its SEQUENCE; 0 in an older file */
};

// A whole new file holding state in slot 0 under sequence, with slots twice
// the size it needs so that its log can grow; *place describes it.
std::string sim_slots_new_file(const sim_state* state, std::int64_t sequence, sim_slot_place* place);
// The next save of the file at *place, file_size bytes long: the bytes of
// the slot that does not hold the state, and their offset. False when the
// state does not fit. A slot that would end the file is padded to its whole
// share, so that the file's length is set once and later saves change no
// metadata.
bool sim_slots_next(const sim_state* state, const sim_slot_place* place, std::int64_t file_size, std::string* bytes,
                    std::int64_t* offset);
// The state a file of version 1, 2, 3 or 4 holds; false with a reason ("state
// file is damaged (slot 1)") when it holds none.
bool sim_slots_parse(const std::string& image, sim_state* state, sim_slot_place* place, std::string* reason);
