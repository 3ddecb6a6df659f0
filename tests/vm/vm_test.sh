#!/usr/bin/env bash
# The virtual-machine test: boots a guest and runs skewadj's scenarios there
# against the real clocks of the guest, and checks what the guest reported.
# ARCH amd64 (the default) is the PC: QEMU's MC146818 under the kernel's
# rtc_cmos driver. arm64 is QEMU's virt board, its PL031 under rtc-pl031,
# with the arm64 Debian package built here unpacked into the guest's root
# beside the Debian libraries it depends on, and its programs run from their
# installed paths. armhf is the vexpress-a9 board with a DS1338 on its I2C
# bus (rtc-ds1307, no update interrupt), where the I2C scenarios run
# (guest/i2c.sh). skewadj never runs on this machine.
# Usage: vm_test.sh SOURCE_DIR BINARY_DIR [ARCH]
set -euo pipefail
src=$1
bin=$2
export VM_ARCH=${3:-amd64}

# shellcheck source=host_lib.sh
source "$src/tests/vm/host_lib.sh"

group=vm
[ "$VM_ARCH" = amd64 ] || group=arm
missing_package=$(vm_missing_package)
if [ -n "$missing_package" ]; then
  missing $group "$missing_package"
  exit 77
fi
kernel=$(vm_kernel)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
vm_build_programs "$src" "$work/rtcprobe"
mkdir -p "$work/root"
extra=
mode=scenarios
base=2026-03-15T08:05:00
if [ "$VM_ARCH" = amd64 ]; then
  [ -x /usr/bin/setpriv ] && vm_copy_with_libraries "$work/root" /usr/bin/setpriv
elif [ "$VM_ARCH" = armhf ]; then
  vm_add_i2c_module "$work/root" || exit 1
  mode=i2c
  base=2026-03-17T08:05:00
else
  vm_add_debian_userland "$work/root" || { missing $group "$(vm_missing_userland)"; exit 77; }
  vm_build_package "$src" "$work/package" || exit 1
  dpkg-deb -x "$work/package/skewadj.deb" "$work/root"
  echo "vm: $(basename "$(readlink "$work/package/skewadj.deb")") unpacked into the guest's root, Depends: $(dpkg-deb -f "$work/package/skewadj.deb" Depends)"
  # the PL031 keeps its phase on a setting, which is checked against the
  # next boundary and made again where it is off; a setting half a second
  # off fails at 100 ms, and how close it comes is the benchmark's
  # (docs/performance.md), not this test's. skewadj-status times the
  # RTC's tick by its update interrupt, 20-40 ms late there and up to
  # 100 ms on a loaded host: its reports are held to 250 ms, which still
  # fails one half a second off
  extra="skewadj_boundary=read skewadj_phase_ms=100 skewadj_run_s=8 skewadj_chip=keep skewadj_status_ms=250"
fi
vm_build_initramfs "$src" "$work/root" "$work/rtcprobe" "$work/initrd.gz"

console="$bin/console-$VM_ARCH.log"
status=0
started=$SECONDS
vm_boot "$kernel" "$work/initrd.gz" $base $mode 400 "$console" "$extra" || status=$?
tr -d '\r' <"$console" >"$work/console.txt"
[ $status = 0 ] || echo "vm: qemu ended with status $status (124: timed out)" >&2
echo "vm: the $VM_ARCH guest ran for $((SECONDS - started)) s"

grep '^RESULT ' "$work/console.txt" || true

expected=(missing-device busy-device busy-then-free install
  hour+h-from-2026-01-31_23-30-00 hour-h-from-2026-02-01_00-30-00
  hour+h-from-2027-12-31_23-45-10 hour-h-from-2028-03-01_00-20-00 hour+h-from-2026-07-10_12-00-00
  hour-h-from-2026-02-01_00-30-00-poll
  dates-apart5-sys32 dates-apart+h-sys32 dates-apart-h-sys-32
  local-timescale hour-on-utc manual-step automatic-run no-sys-time slew-back step-back rtc-phase rtc-phase-ordinary chip-learned status-host ntp-warning)
[ "$VM_ARCH" = arm64 ] && expected+=(installed-package)
[ "$VM_ARCH" = armhf ] && expected=(i2c-device i2c-no-update-interrupt i2c-step i2c-status i2c-automatic-run i2c-hour)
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
[ $failed = 0 ] && echo "vm: all ${#expected[@]} scenarios passed on $VM_ARCH (console: $console)"
exit $failed
