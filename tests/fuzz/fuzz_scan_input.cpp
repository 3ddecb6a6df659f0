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

namespace {

constexpr std::size_t MOST_POINTERS = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t* format_end = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    if (format_end == nullptr) format_end = data + size;
    std::string format(data, format_end);
    std::size_t percents = 0;
    for (std::size_t at = 0; at < format.size(); ++at) {
        if (format[at] == '%' && ++percents > MOST_POINTERS) {
            format.resize(at);
            break;
        }
    }
    const std::uint8_t* input = format_end == data + size ? format_end : format_end + 1;
    std::size_t input_size = static_cast<std::size_t>(data + size - input);
    memory_source_start(input, input_size);

    std::size_t slot_doubles = input_size / sizeof(double) + 2;
    std::vector<double> destinations(slot_doubles * MOST_POINTERS);
    void* slot[MOST_POINTERS];
    for (std::size_t index = 0; index < MOST_POINTERS; ++index) slot[index] = &destinations[index * slot_doubles];

    std::int16_t stored = scan_input(memory_source, format.c_str(), slot[0], slot[1], slot[2], slot[3], slot[4],
                                     slot[5], slot[6], slot[7]);
    if (stored < -1 || stored > static_cast<std::int16_t>(percents)) std::abort();
    if (memory_source_rest_size() > input_size) std::abort();
    return 0;
}
