/*
 * Maps the SKEWADJ_MACHINE environment variable to a backend and installs it with machine_use,
 * treating an unset or empty variable like "host".
 */
#include <cstdlib>
#include <cstring>

#include "machine/machine_ops.h"

namespace {

const char* setting = "";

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
    // Keeps getenv's own pointer, so a later change to the environment may alter or invalidate
    // this text.
    setting = value != nullptr ? value : "";
    const char* rest = nullptr;
    if (setting[0] == '\0' || std::strcmp(setting, "host") == 0) {
        machine_use(host_machine(nullptr));
    } else if (starts_with(setting, "host:", &rest) && rest[0] != '\0') {
        machine_use(host_machine(rest));
    } else if (starts_with(setting, "sim:", &rest) && rest[0] != '\0') {
        machine_use(sim_machine(rest));
    } else {
        // A bare "host:" or "sim:" ends here too; null drops any backend chosen earlier.
        machine_use(nullptr);
        return -1;
    }
    return 0;
}
