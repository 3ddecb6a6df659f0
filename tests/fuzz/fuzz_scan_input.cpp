// Any format against any input: the format up to the first NUL, the input
// after it. Every pointer the engine may take (one per "%" at most) points
// into a destination large enough for the whole input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "textio/scan_input.h"

#include "support/memory_source.h"
#include "support/scan_case.h"

namespace {

constexpr std::size_t MOST_POINTERS = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    scan_case split = split_scan_case(data, size, MOST_POINTERS);
    const std::string& format = split.format;
    const std::uint8_t* input = split.input;
    std::size_t input_size = split.input_size;
    memory_source_start(input, input_size);

    std::size_t slot_doubles = input_size / sizeof(double) + 2;
    std::vector<double> destinations(slot_doubles * MOST_POINTERS);
    void* slot[MOST_POINTERS];
    for (std::size_t index = 0; index < MOST_POINTERS; ++index) slot[index] = &destinations[index * slot_doubles];

    std::int16_t stored = scan_input(memory_source, format.c_str(), slot[0], slot[1], slot[2], slot[3], slot[4],
                                     slot[5], slot[6], slot[7]);
    if (stored < -1 || stored > static_cast<std::int16_t>(split.percents)) std::abort();
    if (memory_source_rest_size() > input_size) std::abort();
    return 0;
}
