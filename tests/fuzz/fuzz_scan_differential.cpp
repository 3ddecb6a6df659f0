// Any format against any input, scanned by the engine and by the reference
// engine of tests/support/reference_scan_input.h: the same count, the same
// bytes in every destination and the same characters left unread, so the
// number fields read in one pass give every bit the two-pass engine gave.
// The engine walks the input as the memory source lends it, a few bytes at a
// time (the count drawn from the input), so that a loan ends anywhere in a
// field or between fields, or as it comes one character at a time.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "textio/scan_input.h"

#include "support/memory_source.h"
#include "support/scan_case.h"
#include "support/reference_scan_input.h"

namespace {

constexpr std::size_t MOST_POINTERS = 8;

struct scan_outcome {
    std::int16_t stored;
    std::vector<unsigned char> destinations;
    std::size_t unread;
};

/* the most bytes a loan holds: 0 for one character at a time, or 1 to 16,
   or all the input */
std::size_t lend_most_of(const std::uint8_t* data, std::size_t size) {
    std::size_t sum = 0;
    for (std::size_t at = 0; at < size; ++at) sum += data[at];
    std::size_t pick = sum % 18;
    return pick == 17 ? static_cast<std::size_t>(-1) : pick;
}

std::int16_t scan_lent(char_source source, const char* format, void* first, void* second, void* third,
                       void* fourth, void* fifth, void* sixth, void* seventh, void* eighth) {
    if (memory_source_state::lend_most == 0) {
        return scan_input(source, format, first, second, third, fourth, fifth, sixth, seventh, eighth);
    }
    return scan_lent_input(&memory_runs, format, first, second, third, fourth, fifth, sixth, seventh, eighth);
}

template <typename scanner>
scan_outcome scan_with(scanner scan, const std::string& format, const std::uint8_t* input, std::size_t input_size) {
    memory_source_start(input, input_size);
    /* whole doubles, so that every slot is aligned for any destination */
    std::size_t slot_bytes = (input_size / sizeof(double) + 2) * sizeof(double);
    /* a pattern, not zeros, so that a store of zero shows */
    std::vector<unsigned char> destinations(slot_bytes * MOST_POINTERS, 0xA5);
    void* slot[MOST_POINTERS];
    for (std::size_t index = 0; index < MOST_POINTERS; ++index) slot[index] = &destinations[index * slot_bytes];
    std::int16_t stored = scan(memory_source, format.c_str(), slot[0], slot[1], slot[2], slot[3], slot[4], slot[5],
                               slot[6], slot[7]);
    return scan_outcome{stored, destinations, memory_source_rest_size()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    scan_case split = split_scan_case(data, size, MOST_POINTERS);
    const std::string& format = split.format;
    const std::uint8_t* input = split.input;
    std::size_t input_size = split.input_size;

    memory_source_state::lend_most = lend_most_of(data, size);
    scan_outcome engine = scan_with(scan_lent, format, input, input_size);
    scan_outcome reference = scan_with(reference_scan::scan_input, format, input, input_size);
    if (engine.stored != reference.stored || engine.unread != reference.unread ||
        engine.destinations != reference.destinations) {
        std::abort();
    }
    return 0;
}
