#include "machine/machine_ops.h"

// On DOS the program runs on the machine itself: there is nothing to choose.
const char* machine_setting() { return ""; }

int machine_select() {
    machine_use(dos_machine());
    return 0;
}
