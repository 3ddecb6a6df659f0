#include "runtime/stop_signals.h"

#include <cstdint>

#include "runtime/dos_call.h"

namespace {

constexpr std::uint16_t GET_BREAK_CHECK = 0x3300;
constexpr std::uint16_t SET_BREAK_CHECK = 0x3301;

std::uint16_t break_check_before = 0;
bool holding = false;

}  // namespace

// With BREAK ON, DOS looks for Ctrl-C in every request, file writes among
// them; the hold turns that off, so that Ctrl-C is looked for only on the
// console, where the run writes nothing unless something failed.
void hold_stop_signals() {
    if (holding) return;
    dos_request asked = {GET_BREAK_CHECK, 0, 0, 0};
    if (dos_call(&asked)) return;
    break_check_before = asked.dx & 0xFF;
    dos_request off = {SET_BREAK_CHECK, 0, 0, 0};
    holding = !dos_call(&off);
}

void release_stop_signals() {
    if (!holding) return;
    holding = false;
    dos_request restore = {SET_BREAK_CHECK, 0, 0, break_check_before};
    dos_call(&restore);
}
