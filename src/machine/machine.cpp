#include <cstdlib>
#include <cstring>

#include "machine/machine_ops.h"

namespace {

const machine_ops* active = nullptr;
const char* setting = "";

int refuse_request(std::uint8_t /*interrupt_number*/, register_block* /*block*/) { return MACHINE_FAILED; }
std::int64_t no_time() { return 0; }
int nothing_to_finish() { return MACHINE_OK; }
const char* no_machine_text() { return "No machine is selected.\n"; }

constexpr machine_ops no_machine = {refuse_request, no_time, nothing_to_finish, no_machine_text};

bool starts_with(const char* text, const char* prefix, const char** rest) {
    std::size_t length = std::strlen(prefix);
    if (std::strncmp(text, prefix, length) != 0) return false;
    *rest = text + length;
    return true;
}

}  // namespace

const char* machine_setting() { return setting; }

int machine_select() {
    const char* value = std::getenv("SKEWADJ_MACHINE");
    setting = value != nullptr ? value : "";
    const char* rest = nullptr;
    if (setting[0] == '\0' || std::strcmp(setting, "host") == 0) {
        active = host_machine(nullptr);
    } else if (starts_with(setting, "host:", &rest) && rest[0] != '\0') {
        active = host_machine(rest);
    } else if (starts_with(setting, "sim:", &rest) && rest[0] != '\0') {
        active = sim_machine(rest);
    } else {
        active = &no_machine;
        return -1;
    }
    return 0;
}

void machine_use(const machine_ops* ops) { active = ops; }

int machine_request(std::uint8_t interrupt_number, register_block* block) {
    return (active != nullptr ? active : &no_machine)->request(interrupt_number, block);
}

std::int64_t machine_monotonic_ms() { return (active != nullptr ? active : &no_machine)->monotonic_ms(); }

const char* machine_failure_text() { return (active != nullptr ? active : &no_machine)->failure_text(); }

int machine_finish() { return (active != nullptr ? active : &no_machine)->finish(); }
