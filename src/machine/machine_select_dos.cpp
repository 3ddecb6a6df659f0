#include <cstdint>

#include "machine/machine_ops.h"
#include "machine/regs.h"

// On DOS the program runs on the machine itself: there is nothing to choose.
const char* machine_setting() { return ""; }

// DS and ES of the register block start as the segment registers are now.
int machine_select() {
    std::uint16_t data_segment;
    std::uint16_t extra_segment;
    asm("movw %%ds, %0\n\tmovw %%es, %1" : "=r"(data_segment), "=r"(extra_segment));
    regs.ds = static_cast<std::int16_t>(data_segment);
    regs.es = static_cast<std::int16_t>(extra_segment);
    machine_use(dos_machine());
    return 0;
}
