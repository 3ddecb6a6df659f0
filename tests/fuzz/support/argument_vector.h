// An argument vector split from a fuzz input at its NUL bytes, after the
// program's name; it owns its words, and argv ends with a null as main's does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct argument_vector {
    std::vector<std::string> words;
    std::vector<char*> argv;

    argument_vector(const char* program, const std::uint8_t* data, std::size_t size) : words{program} {
        std::string word;
        for (std::size_t at = 0; at < size; ++at) {
            if (data[at] == 0) {
                words.push_back(word);
                word.clear();
            } else {
                word += static_cast<char>(data[at]);
            }
        }
        if (size > 0) words.push_back(word);
        for (std::string& each : words) argv.push_back(each.data());
        argv.push_back(nullptr);
    }

    int argc() const { return static_cast<int>(words.size()); }
};
