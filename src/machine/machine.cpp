#include "machine/machine_ops.h"

namespace {

const machine_ops* active = nullptr;

int refuse_request(std::uint8_t, register_block*) { return MACHINE_FAILED; }
std::int64_t no_time() { return 0; }
int nothing_to_finish() { return MACHINE_OK; }
const char* no_machine_text() { return "No machine is selected.\n"; }

constexpr machine_ops no_machine = {refuse_request, no_time, nothing_to_finish, no_machine_text};

}  // namespace

void machine_use(const machine_ops* ops) { active = ops; }

int machine_request(std::uint8_t interrupt_number, register_block* block) {
    return (active != nullptr ? active : &no_machine)->request(interrupt_number, block);
}

std::int64_t machine_monotonic_ms() { return (active != nullptr ? active : &no_machine)->monotonic_ms(); }

const char* machine_failure_text() { return (active != nullptr ? active : &no_machine)->failure_text(); }

int machine_finish() { return (active != nullptr ? active : &no_machine)->finish(); }
