/*
 * Turns a state into the bytes of a slotted file and back, leaving the reading and writing to its
 * caller. A save is built for the slot that is not the newest, under the next sequence; the place
 * passed in stays as it was, so the caller must move it on once the bytes are written. Reading
 * checks both slots and takes the higher sequence, so a save cut short fails its check and the
 * state before it is found instead.
 */
#include "machine/sim/sim_state_slots.h"

#include <cstdio>

#include "machine/sim/sim_crc32.h"
#include "machine/sim/sim_state_text.h"

namespace {

constexpr const char* VERSION_LINE = "skewadj-sim state 4\n";
/* the same slots, each body without the power and temperature lines */
constexpr const char* THIRD_VERSION_LINE = "skewadj-sim state 3\n";
// A page: a slot that starts on one shares no page with the other slot.
constexpr std::int64_t SLOT_UNIT = 4096;
constexpr std::int64_t LARGEST_SLOT = std::int64_t{1} << 30;
// A slot line is "slot", two numbers of up to 18 digits and the check.
constexpr std::size_t LONGEST_SLOT_LINE = 64;

std::string header_text(std::int64_t slot_size) {
    return std::string(VERSION_LINE) + "slots " + std::to_string(slot_size) + "\n";
}

std::int64_t slot_start(std::int64_t slot_size, std::size_t header_size, int slot) {
    return slot == 0 ? static_cast<std::int64_t>(header_size) : slot_size;
}

// Slot 1 has no header before it but is held to the same room, so a body that fits one slot fits
// the other. With 4096-byte slots the header takes 31 bytes: each slot has 4065, from byte 31 and
// from byte 4096.
std::int64_t slot_room(std::int64_t slot_size, std::size_t header_size) {
    return slot_size - static_cast<std::int64_t>(header_size);
}

std::string slot_text(const std::string& body, std::int64_t sequence) {
    std::string line = "slot " + std::to_string(sequence) + " " + std::to_string(body.size());
    // The second call carries on from the first one's result, giving one CRC over line and body.
    // The line has no trailing blank yet, and whole_slot must stop at the same byte.
    std::uint32_t check = sim_crc32(sim_crc32(0, line.data(), line.size()), body.data(), body.size());
    char digits[16];
    static_cast<void>(std::snprintf(digits, sizeof digits, " %08X\n", static_cast<unsigned>(check)));
    return line + digits + body;
}

bool parse_count(const std::string& text, std::int64_t* value) {
    // Eighteen digits stay below the 64-bit limit, so the sum below cannot overflow. Leading zeros
    // are refused, though "0" alone passes.
    if (text.empty() || text.size() > 18 || (text[0] == '0' && text.size() > 1)) return false;
    std::int64_t result = 0;
    for (char digit : text) {
        if (digit < '0' || digit > '9') return false;
        result = result * 10 + (digit - '0');
    }
    *value = result;
    return true;
}

// The body of the slot in image[start, end) and its sequence, when its check holds.
bool whole_slot(const std::string& image, std::int64_t start, std::int64_t end, std::string* body,
                std::int64_t* sequence) {
    std::size_t from = static_cast<std::size_t>(start);
    // The image may end before the slot's share does, or before the slot starts, as when slot 1
    // was never written.
    std::size_t until = static_cast<std::size_t>(end) < image.size() ? static_cast<std::size_t>(end) : image.size();
    if (from >= until) return false;
    std::size_t newline = image.find('\n', from);
    if (newline == std::string::npos || newline >= until || newline - from > LONGEST_SLOT_LINE) return false;
    std::string line = image.substr(from, newline - from);
    std::size_t first = line.find(' ');
    // A missing blank passes npos on to third, so one test covers all three.
    std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    std::size_t third = second == std::string::npos ? second : line.find(' ', second + 1);
    if (third == std::string::npos || line.compare(0, first, "slot") != 0) return false;
    std::int64_t length = 0;
    std::uint32_t check = 0;
    if (!parse_count(line.substr(first + 1, second - first - 1), sequence) || *sequence < 1 ||
        !parse_count(line.substr(second + 1, third - second - 1), &length) ||
        !sim_parse_hex(line.substr(third + 1), 8, &check)) {
        return false;
    }
    // Tested before the body is cut out, as substr would quietly shorten a length that runs past
    // the slot.
    if (length > static_cast<std::int64_t>(until - newline - 1)) return false;
    *body = image.substr(newline + 1, static_cast<std::size_t>(length));
    return sim_crc32(sim_crc32(0, line.data(), third), body->data(), body->size()) == check;
}

bool parse_slot_size(const std::string& image, std::size_t* header_size, std::int64_t* slot_size) {
    /* both versions' lines are of one length */
    std::size_t from = std::string(VERSION_LINE).size();
    // The caller has already matched a version line, so the image reaches at least to this offset.
    std::size_t newline = image.find('\n', from);
    if (newline == std::string::npos || image.compare(from, 6, "slots ") != 0) return false;
    if (!parse_count(image.substr(from + 6, newline - from - 6), slot_size)) return false;
    *header_size = newline + 1;
    return *slot_size % SLOT_UNIT == 0 && *slot_size >= SLOT_UNIT && *slot_size <= LARGEST_SLOT;
}

}  // namespace

std::string sim_slots_new_file(const sim_state* state, std::int64_t sequence, sim_slot_place* place) {
    std::string slot = slot_text(sim_state_body_text(state), sequence);
    std::int64_t slot_size = SLOT_UNIT;
    // The header is measured anew each round because its size grows with the digits of the slot
    // size. A slot of 3000 bytes needs 6000 of room: 4096 gives 4065, so 8192 is taken.
    while (slot_size < LARGEST_SLOT &&
           slot_room(slot_size, header_text(slot_size).size()) < 2 * static_cast<std::int64_t>(slot.size())) {
        slot_size *= 2;
    }
    *place = {true, slot_size, 0, sequence};
    return header_text(slot_size) + slot;
}

bool sim_slots_next(const sim_state* state, const sim_slot_place* place, std::int64_t file_size, std::string* bytes,
                    std::int64_t* offset) {
    if (!place->slotted) return false;
    std::size_t header_size = header_text(place->slot_size).size();
    std::int64_t room = slot_room(place->slot_size, header_size);
    *bytes = slot_text(sim_state_body_text(state), place->sequence + 1);
    *offset = slot_start(place->slot_size, header_size, 1 - place->newest);
    // On false the caller writes a whole new file, whose slots are sized afresh.
    if (static_cast<std::int64_t>(bytes->size()) > room) return false;
    // With 8192-byte slots, the first save to slot 1 is padded to 8161 bytes and the file becomes
    // 16353 long. From then on neither slot reaches past the end, and saves go unpadded over older
    // bytes.
    if (*offset + room > file_size) bytes->resize(static_cast<std::size_t>(room), '\0');
    return true;
}

bool sim_slots_parse(const std::string& image, sim_state* state, sim_slot_place* place, std::string* reason) {
    bool third = image.compare(0, std::string(THIRD_VERSION_LINE).size(), THIRD_VERSION_LINE) == 0;
    if (!third && image.compare(0, std::string(VERSION_LINE).size(), VERSION_LINE) != 0) {
        if (!sim_state_parse(image, state, reason)) return false;
        *place = {false, 0, 0, 0};
        return true;
    }
    std::size_t header_size = 0;
    std::int64_t slot_size = 0;
    if (!parse_slot_size(image, &header_size, &slot_size)) {
        *reason = "state file is damaged (line 2)";
        return false;
    }
    std::string bodies[2];
    std::int64_t sequences[2] = {0, 0};
    for (int slot = 0; slot < 2; ++slot) {
        std::int64_t start = slot_start(slot_size, header_size, slot);
        if (!whole_slot(image, start, start + slot_room(slot_size, header_size), &bodies[slot], &sequences[slot])) {
            // whole_slot may have stored a sequence before the check failed; 0 keeps that slot
            // from being chosen.
            sequences[slot] = 0;
        }
    }
    if (sequences[0] == 0 && sequences[1] == 0) {
        *reason = "state file is damaged (no whole slot)";
        return false;
    }
    // Comes after the test for two zeros, so equal sequences here belong to two whole slots, with
    // nothing to tell which is newer.
    if (sequences[0] == sequences[1]) {
        *reason = "state file is damaged (two slots of save " + std::to_string(sequences[0]) + ")";
        return false;
    }
    // Sequences 7 and 8 give slot 1; if slot 1 fails its check they are 7 and 0, and slot 0 is
    // used.
    int newest = sequences[1] > sequences[0] ? 1 : 0;
    std::string ignored;
    // A body that passes its check but does not parse is refused outright, without falling back to
    // the older slot.
    if (!sim_state_parse_body(bodies[newest], third ? SIM_BODY_BOOTED : SIM_BODY_POWERED, state, &ignored)) {
        *reason = "state file is damaged (slot " + std::to_string(newest) + ")";
        return false;
    }
    // A version 3 file takes no body of version 4 in place: it is replaced.
    *place = {!third, slot_size, newest, sequences[newest]};
    return true;
}
