/*
 * Copies upward one byte at a time; a zero or negative length copies nothing.
 */
#include "textio/copy_bytes.h"

void copy_bytes(std::int16_t length, const void* source, void* destination) {
    const unsigned char* from = static_cast<const unsigned char*>(source);
    unsigned char* to = static_cast<unsigned char*>(destination);
    while (length > 0) {
        *to++ = *from++;
        --length;
    }
}
