/*
 * Takes digits off the low end by repeated division and stores them backwards from end, so their
 * number need not be known first.
 */
#include "textio/integer_to_digits.h"

namespace {

constexpr char out_digits[] = "0123456789abcdef";

}  // namespace

char* integer_to_digits(const void* value, std::int16_t base, char* end, std::int16_t size) {
    std::uint32_t magnitude;
    if (size == 4) {
        magnitude = static_cast<std::uint32_t>(*static_cast<const std::int32_t*>(value));
    } else if (base < 0) {
        // Sign extension lets the 32-bit test below see a negative: 0xFFFB becomes 0xFFFFFFFB,
        // which is then negated to 5.
        magnitude = static_cast<std::uint32_t>(static_cast<std::int32_t>(*static_cast<const std::int16_t*>(value)));
    } else {
        magnitude = *static_cast<const std::uint16_t*>(value);
    }
    bool minus = false;
    std::uint32_t divisor = static_cast<std::uint32_t>(base < 0 ? -base : base);
    if (base < 0 && static_cast<std::int32_t>(magnitude) < 0) {
        // Negating as unsigned also works for -2147483648, whose magnitude does not fit
        // std::int32_t.
        magnitude = 0U - magnitude;
        minus = true;
    }
    char* first = end;
    /* the callers' bases are 8, 10, 16 and -10 (format_output's
       integer_base), never 0 */
    do {
        *--first = out_digits[magnitude % divisor];  // cppcheck-suppress zerodivcond
        magnitude /= divisor;                        // cppcheck-suppress zerodivcond
    } while (magnitude != 0);
    if (minus) *--first = '-';
    return first;
}
