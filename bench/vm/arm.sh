#!/usr/bin/env bash
# Boots an ARM test guest in benchmark mode (bench/vm/guest_bench.sh) and
# summarises its figures: VM_ARCH=arm64 (the default; QEMU's virt board, its
# PL031) or armhf (the vexpress-a9 board, a DS1338 on its I2C bus as
# /dev/rtc1). [ROUNDS=N] [PHASE_SETS=M] [PARTS=...] [PHASE_TOOLS=...] as for
# bench/vm/run.sh; PARTS defaults to "cost phase" on arm64 and "phase" on
# armhf, PHASE_TOOLS to skewadj's two settings and busybox's (the guests have
# no util-linux hwclock). skewadj runs only in the guest.
# Usage: [VM_ARCH=armhf] bash bench/vm/arm.sh [BINARY_DIR]
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
export VM_ARCH=${VM_ARCH:-arm64}
bin=${1:-$src/build-bench/vm-$VM_ARCH}
mkdir -p "$bin"
# shellcheck source=../../tests/vm/host_lib.sh
source "$src/tests/vm/host_lib.sh"
missing_package=$(vm_missing_package)
[ -z "$missing_package" ] || { echo "bench/vm: needs package $missing_package (make test-deps)" >&2; exit 1; }
case $VM_ARCH in arm64 | armhf) ;; *) echo "bench/vm: VM_ARCH is arm64 or armhf, not $VM_ARCH" >&2; exit 1 ;; esac
case ${PHASE_SETS:-1} in '' | *[!0-9]*) echo "bench/vm: PHASE_SETS is a count, not $PHASE_SETS" >&2; exit 1 ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
vm_build_programs "$src" "$work/rtcprobe"
mkdir -p "$work/root/guest"
parts=${PARTS:-cost phase}
base=2026-03-15T08:05:00
{
  echo "BENCH_WITHOUT_UTIL_LINUX=1"
  if [ "$VM_ARCH" = armhf ]; then
    base=2026-03-17T08:05:00
    parts=${PARTS:-phase}
    echo "BENCH_RTC=/dev/rtc1"
    echo "BENCH_I2C='ds1338 0x68'"
    # a boundary is found through reads of 8-19 ms each: only one more
    # uncertain than a slow read is found again
    echo "BENCH_EDGE_WITHIN=20"
  fi
  printf "PARTS='%s'\n" "$parts"
  printf "PHASE_TOOLS='%s'\n" "${PHASE_TOOLS:-skewadj skewadj-plain busybox-w}"
  [ -z "${PHASE_SETS:-}" ] || printf "PHASE_SETS='%s'\n" "$PHASE_SETS"
} >"$work/root/guest/bench_settings.sh"
[ "$VM_ARCH" = armhf ] && vm_add_i2c_module "$work/root"
vm_build_initramfs "$src" "$work/root" "$work/rtcprobe" "$work/initrd.gz"
console="$bin/bench-console.log"
started=$SECONDS
vm_boot "$(vm_kernel)" "$work/initrd.gz" $base bench 2400 "$console" "skewadj_rounds=${ROUNDS:-5}" ||
  echo "bench/vm: qemu ended with $?" >&2
echo "bench/vm: the $VM_ARCH guest ran for $((SECONDS - started)) s"
tr -d '\r' <"$console" >"$bin/bench.txt"
grep -E '^BENCH' "$bin/bench.txt" || true
grep -q BENCH-DONE "$bin/bench.txt" || { echo "bench/vm: the benchmark did not finish" >&2; exit 1; }
bash "$src/bench/vm/summary.sh" "$bin/bench.txt"
