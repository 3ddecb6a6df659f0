// A char_source over bytes in memory, with one character of push back, for
// driving the input engine without a stream; memory_runs lends the same
// bytes, lend_most at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "textio/char_source.h"

namespace memory_source_state {
inline const unsigned char* bytes = nullptr;
inline std::size_t size = 0;
inline std::size_t at = 0;
inline int last_got = -1;
inline bool pushed = false;
}  // namespace memory_source_state

inline void memory_source_start(const void* bytes, std::size_t size) {
    memory_source_state::bytes = static_cast<const unsigned char*>(bytes);
    memory_source_state::size = size;
    memory_source_state::at = 0;
    memory_source_state::last_got = -1;
    memory_source_state::pushed = false;
}

inline void memory_source_start(const char* text) { memory_source_start(text, std::strlen(text)); }

// The bytes not yet got.
inline const unsigned char* memory_source_rest() { return memory_source_state::bytes + memory_source_state::at; }
inline std::size_t memory_source_rest_size() { return memory_source_state::size - memory_source_state::at; }

inline int memory_source(int push_back) {
    using namespace memory_source_state;
    if (push_back != 0) {
        if (last_got == -1 || pushed) return -1;
        pushed = true;
        --at;
        return last_got;
    }
    pushed = false;
    last_got = at < size ? bytes[at++] : -1;
    return last_got;
}

namespace memory_source_state {
/* the most characters lent at a time, to put a loan's end anywhere in a field */
inline std::size_t lend_most = static_cast<std::size_t>(-1);
}  // namespace memory_source_state

inline std::int16_t memory_source_lend(const unsigned char** lent) {
    using namespace memory_source_state;
    std::size_t count = size - at;
    if (count > lend_most) count = lend_most;
    if (count > 0x7FFF) count = 0x7FFF;
    *lent = bytes + at;
    return static_cast<std::int16_t>(count);
}

inline void memory_source_take(std::int16_t count) {
    using namespace memory_source_state;
    at += static_cast<std::size_t>(count);
    pushed = false;
    last_got = count > 0 ? bytes[at - 1] : last_got;
}

// The memory source as one that lends its bytes, lend_most at a time.
inline constexpr run_source memory_runs = {memory_source, memory_source_lend, memory_source_take};
