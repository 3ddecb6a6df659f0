// Placeholder until the sim backend is built: every request is refused, so no
// operation can pretend to have worked.
#include "machine/machine_ops.h"

namespace {

int refuse(std::uint8_t, register_block*) { return MACHINE_FAILED; }
std::int64_t zero_time() { return 0; }
int finish() { return MACHINE_OK; }
const char* text() { return "The sim machine is not available in this build.\n"; }

constexpr machine_ops ops = {refuse, zero_time, finish, text};

}  // namespace

const machine_ops* sim_machine(const char*) { return &ops; }
