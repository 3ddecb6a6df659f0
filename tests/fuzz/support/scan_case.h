// A fuzz input split for the formatted-input engine: the format up to the
// first NUL, cut before its (most + 1)th "%", and the input after the NUL.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

struct scan_case {
    std::string format;
    const std::uint8_t* input;
    std::size_t input_size;
    std::size_t percents;  /* the "%" counted, the one that cut the format included */
};

inline scan_case split_scan_case(const std::uint8_t* data, std::size_t size, std::size_t most_pointers) {
    const std::uint8_t* format_end = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    if (format_end == nullptr) format_end = data + size;
    scan_case split{std::string(data, format_end), nullptr, 0, 0};
    for (std::size_t at = 0; at < split.format.size(); ++at) {
        if (split.format[at] == '%' && ++split.percents > most_pointers) {
            split.format.resize(at);
            break;
        }
    }
    split.input = format_end == data + size ? format_end : format_end + 1;
    split.input_size = static_cast<std::size_t>(data + size - split.input);
    return split;
}
