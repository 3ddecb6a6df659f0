#!/usr/bin/env bash
# The benchmark's service rows: boots the systemd guest (the root of
# tests/dist/systemd_root.sh, with the static skewadj and skewadj-status,
# rtcprobe and bench/vm/systemd/) and summarises its figures. Run from
# anywhere: [SERVICE_SETS=N] bash bench/vm/service_run.sh [BINARY_DIR] (N
# settings of each row, default 10; bench/vm/run.sh runs it for PARTS
# holding "service"). skewadj runs only in the guest.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
bin=${1:-$src/build-bench/vm}
sets=${SERVICE_SETS:-10}
case $sets in '' | *[!0-9]*) echo "bench/vm: SERVICE_SETS is a count, not $sets" >&2; exit 1 ;; esac
mkdir -p "$bin"
# shellcheck source=../../tests/vm/host_lib.sh
source "$src/tests/vm/host_lib.sh"
# shellcheck source=../../tests/dist/systemd_root.sh
source "$src/tests/dist/systemd_root.sh"
missing_package=$(vm_missing_package)
[ -n "$missing_package" ] || installed systemd || missing_package=systemd
[ -z "$missing_package" ] || { echo "bench/vm: needs package $missing_package (make test-deps)" >&2; exit 1; }
kernel=$(vm_kernel)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
vm_build_programs "$src" "$work/rtcprobe"

root=$work/root
systemd_root "$root" "$src" "$src/build-static/skewadj" "$src/build-static/skewadj-status"
cp "$work/rtcprobe" "$root/usr/bin/rtcprobe"
cp "$src/bench/vm/systemd/bench.sh" "$root/guest/"
cp "$src/bench/vm/systemd/bench-service.service" "$src/bench/vm/systemd/bench-spinner.service" \
  "$root/usr/lib/systemd/system/"
: >"$root/guest/in-systemd-bench"
(cd "$root" && find . | /bin/busybox cpio -o -H newc -R 0:0 2>/dev/null | gzip -1) >"$work/initrd.gz"

# Twelve rows of settings, each 6-15 s in this guest on a busy host, after a
# boot of 20 s.
console=$bin/service-console.log
timeout --kill-after=10 $((300 + sets * 12 * 20)) qemu-system-x86_64 \
  -accel tcg -machine q35,hpet=off -cpu qemu64,vendor=GenuineIntel -smp 1 -m 512 \
  -rtc "base=$(date -u +%Y-%m-%dT08:05:00),clock=vm" -nic none -nographic -no-reboot \
  -kernel "$kernel" -initrd "$work/initrd.gz" \
  -append "console=ttyS0 clocksource=acpi_pm quiet panic=-1 sysrq_always_enabled=1 rdinit=/usr/lib/systemd/systemd systemd.unit=bench-service.service skewadj_service_bench=1 skewadj_sets=$sets" \
  </dev/null >"$console" 2>&1 || echo "bench/vm: qemu ended with $?" >&2
tr -d '\r' <"$console" >"$bin/service-bench.txt"
grep -E '^BENCH' "$bin/service-bench.txt" || true
grep -q BENCH-DONE "$bin/service-bench.txt" || { echo "bench/vm: the service benchmark did not finish" >&2; exit 1; }
bash "$src/bench/vm/summary.sh" "$bin/service-bench.txt"
