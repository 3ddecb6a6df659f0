// The block fills and copies that the compiler calls for structure copies
// and initializations. ES names the program's one segment, as DS does, so the
// string instructions reach the whole of it.
#include <cstddef>

extern "C" void* memset(void* destination, int value, std::size_t count) {
    void* start = destination;
    asm volatile("rep stosb" : "+D"(destination), "+c"(count) : "a"(value) : "memory");
    return start;
}

extern "C" void* memcpy(void* destination, const void* source, std::size_t count) {
    void* start = destination;
    asm volatile("rep movsb" : "+D"(destination), "+S"(source), "+c"(count) : : "memory");
    return start;
}

// Copies from the top down when the ranges overlap with the destination above.
extern "C" void* memmove(void* destination, const void* source, std::size_t count) {
    if (destination <= source || static_cast<const char*>(source) + count <= destination) {
        return memcpy(destination, source, count);
    }
    void* start = destination;
    char* last = static_cast<char*>(destination) + count - 1;
    const char* from = static_cast<const char*>(source) + count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(last), "+S"(from), "+c"(count) : : "memory");
    return start;
}
