#!/usr/bin/env bash
# Boots the test guest in benchmark mode and summarises its figures. Run from
# anywhere: [ROUNDS=N] bash bench/vm/run.sh [BINARY_DIR] (N runs of each
# figure, default 5). skewadj runs only in the guest.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
bin=${1:-$src/build-bench/vm}
mkdir -p "$bin"
# shellcheck source=../../tests/vm/host_lib.sh
source "$src/tests/vm/host_lib.sh"
missing_package=$(vm_missing_package)
[ -z "$missing_package" ] || { echo "bench/vm: needs package $missing_package (make test-deps)" >&2; exit 1; }
kernel=$(vm_kernel)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
vm_build_programs "$src" "$work/rtcprobe"
mkdir -p "$work/root"
vm_build_initramfs "$src" "$work/root" "$work/rtcprobe" "$work/initrd.gz"
console="$bin/bench-console.log"
vm_boot "$kernel" "$work/initrd.gz" 2026-03-15T08:05:00 bench 900 "$console" "skewadj_rounds=${ROUNDS:-5}" || echo "bench/vm: qemu ended with $?" >&2
tr -d '\r' <"$console" | grep -E '^(BENCH|real|user|sys|busybox time)' || true
grep -q BENCH-DONE "$console" || { echo "bench/vm: the benchmark did not finish" >&2; exit 1; }
echo "--- means"
tr -d '\r' <"$console" | awk '
  $1 == "BENCH" && $2 != "phase" && $2 != "system-minus-rtc" {
    key = $2 " " $3
    for (i = 4; i <= NF; ++i) { split($i, kv, "="); value[key, kv[1]] += kv[2] }
    count[key]++
  }
  $1 == "BENCH" && $2 == "system-minus-rtc" {
    key = $2 " " $3; split($4, kv, "="); value[key, "ms"] += kv[2]; count[key]++; next
  }
  $1 == "BENCH" && $2 == "phase" {
    key = $2 " " $3
    for (i = 4; i <= NF; ++i) { split($i, kv, "="); v = kv[2]; if (v < 0) v = -v; value[key, kv[1]] += v }
    count[key]++
  }
  END {
    for (key in count) {
      if (key ~ /^system-minus-rtc/)
        printf "%-34s system clock minus RTC %.1f ms (%d runs)\n", key, value[key, "ms"] / count[key], count[key]
      else if (key ~ /^phase/)
        printf "%-34s |rtc error| %.1f ms, |system clock at the RTC tick| %.1f ms (%d runs)\n", key,
          value[key, "rtc_error_ms"] / count[key], value[key, "system_at_rtc_tick_ms"] / count[key], count[key]
      else
        printf "%-34s wall %.0f ms, CPU %.2f ms (user %.2f, sys %.2f) (%d runs)\n", key,
          value[key, "wall_ms"] / count[key], value[key, "cpu_ms"] / count[key],
          value[key, "user_ms"] / count[key], value[key, "sys_ms"] / count[key], count[key]
    }
  }' | sort
