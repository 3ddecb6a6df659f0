#include "machine/machine_ops.h"

// On DOS the program runs on the machine itself: there is nothing to choose.
const char* machine_setting() { return ""; }

// DS and ES of the register block carry the program's own segment, the one
// that every segment register names when the program starts.
int machine_select() {
    std::uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    regs.ds = static_cast<std::int16_t>(segment);
    regs.es = static_cast<std::int16_t>(segment);
    machine_use(dos_machine());
    return 0;
}
