# Interrupt hooks of REQLOG.COM: each request of the BIOS time services
# 02h-05h and of DOS 2Bh and 2Dh is passed to the service it was meant for and
# noted in a table in this program's segment: the interrupt, AH, and CX and DX
# (the answer of a read, 02h and 04h; the request of a setting). A request
# equal to the one before it only counts once more.
#
# The hooks run on the caller's stack, with its DS; they reach their own data
# through CS, which is this program's one segment. The service is called with
# the caller's flags, as its INT left them, since a service that leaves the
# carry alone returns it as it found it.

    .code16
    .text

    .globl reqlog_hook_1a
    .globl reqlog_hook_21
    .globl reqlog_old_1a
    .globl reqlog_old_21
    .globl reqlog_table
    .globl reqlog_used

ENTRY_BYTES = 8
ENTRY_MAX = 2048

reqlog_hook_1a:
    cmpb $0x02, %ah
    jb 1f
    cmpb $0x05, %ah
    ja 1f
    pushw %bp
    movw %sp, %bp
    pushw %cx
    pushw %dx
    pushw %ax
    pushw 6(%bp)
    popfw
    pushfw
    lcall *%cs:reqlog_old_1a
    pushw $0x1A
    jmp note
1:
    ljmp *%cs:reqlog_old_1a

reqlog_hook_21:
    cmpb $0x2B, %ah
    je 2f
    cmpb $0x2D, %ah
    je 2f
    ljmp *%cs:reqlog_old_21
2:
    pushw %bp
    movw %sp, %bp
    pushw %cx
    pushw %dx
    pushw %ax
    pushw 6(%bp)
    popfw
    pushfw
    lcall *%cs:reqlog_old_21
    pushw $0x21

# The stack from BP down: the caller's CX, DX, AX, then the interrupt number.
# The service's registers and flags are live.
note:
    popw %cs:interrupt_number
    pushfw
    pushw %ax
    pushw %bx
    pushw %cx
    pushw %dx
    pushw %si
    movb -5(%bp), %bl               # AH of the request
    cmpb $0x21, %cs:interrupt_number
    je 3f
    cmpb $0x02, %bl
    je 4f
    cmpb $0x04, %bl
    je 4f
3:
    movw -2(%bp), %cx               # a setting: the request's CX and DX
    movw -4(%bp), %dx
4:
    movb %cs:interrupt_number, %bh
    movw %cs:reqlog_used, %si
    testw %si, %si
    jz 5f
    # the entry before: the same request again?
    cmpb %bh, %cs:reqlog_table - ENTRY_BYTES(%si)
    jne 5f
    cmpb %bl, %cs:reqlog_table - ENTRY_BYTES + 1(%si)
    jne 5f
    cmpw %cx, %cs:reqlog_table - ENTRY_BYTES + 2(%si)
    jne 5f
    cmpw %dx, %cs:reqlog_table - ENTRY_BYTES + 4(%si)
    jne 5f
    cmpw $0xFFFF, %cs:reqlog_table - ENTRY_BYTES + 6(%si)
    je 6f
    incw %cs:reqlog_table - ENTRY_BYTES + 6(%si)
    jmp 6f
5:
    cmpw $ENTRY_BYTES * ENTRY_MAX, %si
    jae 6f
    movb %bh, %cs:reqlog_table(%si)
    movb %bl, %cs:reqlog_table + 1(%si)
    movw %cx, %cs:reqlog_table + 2(%si)
    movw %dx, %cs:reqlog_table + 4(%si)
    movw $1, %cs:reqlog_table + 6(%si)
    addw $ENTRY_BYTES, %cs:reqlog_used
6:
    popw %si
    popw %dx
    popw %cx
    popw %bx
    popw %ax
    popfw
    movw %bp, %sp
    popw %bp
    # back to the caller with the service's flags
    lret $2

interrupt_number:
    .word 0
reqlog_old_1a:
    .long 0
reqlog_old_21:
    .long 0
reqlog_used:
    .word 0

    .bss
reqlog_table:
    .space ENTRY_BYTES * ENTRY_MAX
