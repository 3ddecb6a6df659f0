#include "textio/scan_helpers.h"

namespace {

bool is_white(int ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r'; }

}  // namespace

std::int16_t skip_white() {
    while (is_white(current_source(0))) {
    }
    return current_source(1) == -1 ? -1 : 0;
}
