#include "textio/skip_white.h"

namespace {

bool is_white(int ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r'; }

}  // namespace

std::int16_t skip_white() {
    int ch = next_in_char();
    while (is_white(ch)) ch = next_in_char();
    return push_back_in_char() == -1 ? -1 : 0;
}
