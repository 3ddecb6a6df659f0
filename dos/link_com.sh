#!/usr/bin/env bash
# Links a .COM image and tells how much of its one 64 KB segment it uses:
# the image (code, constants, data) from 100h, the zeroed data above it, and
# the stack kept free at the top. When the link fails for want of room, the
# figure is told all the same, from a link that keeps going past the error.
#   dos/link_com.sh LD OUTPUT OBJECT...
set -uo pipefail
ld=$1 out=$2
shift 2
map=$out.map
link() { "$ld" -m elf_i386 -T dos/link.ld --no-pie --gc-sections --oformat=binary -Map="$map" "$@"; }

# The map gives each output section's address and size in hexadecimal, and
# the linker script's symbols.
report() {
  awk -v name="$(basename "$out")" '
    function hex(text,   value, at) {
      sub(/^0x/, "", text)
      value = 0
      for (at = 1; at <= length(text); ++at)
        value = value * 16 + index("0123456789abcdef", substr(tolower(text), at, 1)) - 1
      return value
    }
    $5 == ".text" || $5 == ".rodata" || $5 == ".data" { image += hex($3) }
    $5 == ".bss" { zeroed = hex($3) }
    $5 == "dos_bss_end" { top = hex($1) }
    $5 == "STACK_BYTES" { stack = hex($7) }
    END {
      left = 65536 - stack - top
      printf "%s: image %d bytes, zeroed data %d, stack %d: ", name, image, zeroed, stack
      if (left >= 0) printf "%d bytes of the 64 KB segment left\n", left
      else printf "%d bytes more than the 64 KB segment holds\n", -left
      exit left < 0
    }' "$map"
}

if link "$@" -o "$out"; then
  report
  exit
fi
if link "$@" --noinhibit-exec -o "$out.tmp" >/dev/null 2>&1; then
  report
fi
rm -f "$out" "$out.tmp"
exit 1
