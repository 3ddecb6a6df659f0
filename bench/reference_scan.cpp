// The input engine as it was before its number fields were read in one
// pass, compiled apart from the benchmark like the engine itself, so that
// neither sees the source it is given.
#include "support/reference_scan_input.h"

#include <cstdint>

std::int16_t reference_scan_input(char_source source, const char* format, ...) {
    va_list pointers;
    va_start(pointers, format);
    std::int16_t stored = reference_scan::scan_input_list(source, format, pointers);
    va_end(pointers);
    return stored;
}
