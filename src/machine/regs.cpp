#include "machine/regs.h"

#include "machine/machine_ops.h"

register_block regs;

namespace {

// Linux has no segment registers: DS and ES hold 0, which nothing reads. The
// DOS machine puts the program's own segment there when it is chosen.
constexpr std::int16_t FLAT_SEGMENT = 0;

// A backend that reports the real flags (the DOS machine) keeps them; every
// refusal sets the carry.
void call_machine(std::uint8_t interrupt_number) {
    register_block block = regs;
    block.flags = 0;
    int status = machine_request(interrupt_number, &block);
    if (status != MACHINE_OK) block.flags |= CARRY_FLAG;
    regs = block;
}

}  // namespace

int regs_init() {
    regs.ds = FLAT_SEGMENT;
    regs.es = FLAT_SEGMENT;
    return machine_select();
}

void int1a_call() { call_machine(BIOS_TIME_INTERRUPT); }

void int21_call() { call_machine(DOS_INTERRUPT); }
