#!/usr/bin/env bash
# The virtual-machine test: boots a guest whose RTC is QEMU's MC146818 under
# the kernel's rtc_cmos driver, runs skewadj's scenarios there against the
# real clocks of the guest, and checks what the guest reported. skewadj
# never runs on this machine.
# Usage: vm_test.sh SOURCE_DIR BINARY_DIR
set -euo pipefail
src=$1
bin=$2

# shellcheck source=host_lib.sh
source "$src/tests/vm/host_lib.sh"

missing_package=$(vm_missing_package)
if [ -n "$missing_package" ]; then
  missing vm "$missing_package"
  exit 77
fi
kernel=$(vm_kernel)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
vm_build_programs "$src" "$work/rtcprobe"
mkdir -p "$work/root"
[ -x /usr/bin/setpriv ] && vm_copy_with_libraries "$work/root" /usr/bin/setpriv
vm_build_initramfs "$src" "$work/root" "$work/rtcprobe" "$work/initrd.gz"

console="$bin/console.log"
status=0
vm_boot "$kernel" "$work/initrd.gz" 2026-03-15T08:05:00 scenarios 240 "$console" || status=$?
tr -d '\r' <"$console" >"$work/console.txt"
[ $status = 0 ] || echo "vm: qemu ended with status $status (124: timed out)" >&2

grep '^RESULT ' "$work/console.txt" || true

expected=(missing-device busy-device busy-then-free install
  hour+h-from-2026-01-31_23-30-00 hour-h-from-2026-02-01_00-30-00
  hour+h-from-2027-12-31_23-45-10 hour-h-from-2028-03-01_00-20-00 hour+h-from-2026-07-10_12-00-00
  hour-h-from-2026-02-01_00-30-00-poll
  dates-apart5-sys32 dates-apart+h-sys32 dates-apart-h-sys-32
  local-timescale hour-on-utc manual-step automatic-run no-sys-time slew-back step-back rtc-phase rtc-phase-ordinary chip-learned status-host ntp-warning)
failed=0
for name in "${expected[@]}"; do
  outcome=$(awk -v n="$name" '$1 == "RESULT" && $2 == n { print $3 }' "$work/console.txt")
  if [ "$outcome" != PASS ]; then
    echo "vm: scenario $name: ${outcome:-no result}" >&2
    failed=1
  fi
done
if ! grep -q '^SCENARIOS-DONE' "$work/console.txt"; then
  echo "vm: the scenarios did not run to their end; the console:" >&2
  cat "$work/console.txt" >&2
  failed=1
fi
[ $failed = 0 ] && echo "vm: all ${#expected[@]} scenarios passed (console: $console)"
exit $failed
