# The first instructions of SKEWADJ.COM. DOS loads a .COM at offset 100h of
# one segment that CS, DS, ES and SS all name, with SP near the top of it.
# The code the compiler emits for this target runs in real mode with 32-bit
# operands and returns through 32-bit return addresses.

    .code16
    .section .dos_entry, "ax"
    .globl dos_entry
dos_entry:
    # An 8086 keeps FLAGS bits 12-15 set; a 286 in real mode keeps them clear.
    # Only a 386 or later lets them be changed both ways.
    pushfw
    popw %ax
    movw %ax, %cx
    andw $0x0FFF, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je .Lunsupported
    movw %cx, %ax
    orw $0x7000, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    pushw %cx
    popfw
    testw $0x7000, %ax
    jz .Lunsupported

    # Without a coprocessor the status word is never stored over the marker.
    fninit
    fnstsw fpu_status
    cmpb $0, fpu_status
    jne .Lunsupported

    # The stack is at the top of the segment: all 64 KB of it must be the
    # program's. The PSP's word at 2 is the segment just past its memory.
    movw 2, %ax
    movw %cs, %bx
    subw %bx, %ax
    cmpw $0x1000, %ax
    jb .Lno_memory

    # The compiled code addresses its stack through ESP.
    movzwl %sp, %esp
    cld
    movw $dos_bss_start, %di
    movw $dos_bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb

    # Precision control at 53 bits: every result rounds as an IEEE double.
    fldcw fpu_control
    calll dos_main
    movw $0x4C04, %ax
    int $0x21

.Lno_memory:
    movw $memory_text, %dx
    jmp .Lrefuse
.Lunsupported:
    movw $unsupported_text, %dx
.Lrefuse:
    movb $0x09, %ah
    int $0x21
    movw $0x4C04, %ax
    int $0x21

    .section .data
fpu_status:
    .word 0x5A5A
fpu_control:
    # exceptions masked, 53-bit precision, rounding to nearest
    .word 0x027F
unsupported_text:
    .ascii "skewadj needs a 386 or later with a math coprocessor.\r\n$"
memory_text:
    .ascii "skewadj needs 64 KB of free memory.\r\n$"
