// Any text: the conversion reads only up to its NUL, always ends, and gives
// the same bits as the recipe taken step by step in double arithmetic; the
// information file's g text of the result fits its field.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "textio/double_to_text.h"
#include "textio/text_to_double.h"

#include "support/stepwise_text_to_double.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    double value = text_to_double(text.data());
    double expected = stepwise_text_to_double(text.data());
    if (std::memcmp(&value, &expected, sizeof value) != 0) std::abort();

    char field[13 + 7 + 1];
    double_to_text(value, field, 13, STYLE_G);
    if (std::strlen(field) > 20) std::abort();
    return 0;
}
