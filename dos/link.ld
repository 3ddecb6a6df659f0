/* SKEWADJ.COM: one segment, the image at 100h after the program segment
   prefix, the zeroed data and the stack above it. */
ENTRY(dos_entry)

/* bytes kept free for the stack below the top of the segment */
STACK_BYTES = 0x2000;

SECTIONS
{
    . = 0x100;
    .text : { *(.dos_entry) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    .bss (NOLOAD) : {
        dos_bss_start = .;
        *(.bss .bss.* COMMON)
        dos_bss_end = .;
    }
    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array .fini_array.*) }
}

/* The program segment prefix, at offset 0 of the segment. */
dos_psp = 0;

ASSERT(SIZEOF(.init_array) == 0, "no start-up constructors: every object is constant-initialized")
ASSERT(dos_bss_end <= 0x10000 - STACK_BYTES, "the program, its data and its stack exceed one 64 KB segment")
