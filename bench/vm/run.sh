#!/usr/bin/env bash
# Boots the test guest in benchmark mode and summarises its figures. Run from
# anywhere: [ROUNDS=N] [PHASE_SETS=M] [PARTS="cost phase system service"]
# [PHASE_TOOLS="skewadj skewadj-plain util-linux-systohc busybox-w"]
# [SERVICE_SETS=K] bash bench/vm/run.sh [BINARY_DIR] (N rounds of each cost
# figure, default 5, and M settings of each phase row, default 2N; PARTS
# picks the parts, PHASE_TOOLS the phase rows; "service" boots the systemd
# guest after the other parts' boot, K settings of each of its rows, default
# 10: bench/vm/service_run.sh). skewadj and the hwclock tools run only in
# the guest.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
bin=${1:-$src/build-bench/vm}
parts=${PARTS:-cost phase system service}
guest_parts=$(echo " $parts " | sed 's/ service / /' | xargs)
if [ -z "$guest_parts" ]; then
  exec bash "$src/bench/vm/service_run.sh" "$bin"
fi
mkdir -p "$bin/cache"
# shellcheck source=../../tests/vm/host_lib.sh
source "$src/tests/vm/host_lib.sh"
missing_package=$(vm_missing_package)
[ -z "$missing_package" ] || { echo "bench/vm: needs package $missing_package (make test-deps)" >&2; exit 1; }
kernel=$(vm_kernel)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
vm_build_programs "$src" "$work/rtcprobe"
mkdir -p "$work/root"

# util-linux's hwclock from this machine's Debian package, with the shared
# libraries it names, for the guest alone: it is unpacked, never run here.
# busybox's own hwclock is in the guest already.
if ! ls "$bin/cache"/util-linux-extra_*.deb >/dev/null 2>&1; then
  (cd "$bin/cache" && apt-get download -q util-linux-extra >/dev/null 2>&1) ||
    { echo "bench/vm: util-linux-extra cannot be fetched" >&2; exit 1; }
fi
deb=$(ls "$bin/cache"/util-linux-extra_*.deb | tail -n 1)
mkdir -p "$work/util-linux" "$work/root/opt/util-linux"
dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$work/util-linux" ./sbin/hwclock
cp "$work/util-linux/sbin/hwclock" "$work/root/opt/util-linux/hwclock"
for library in $(ldd "$work/util-linux/sbin/hwclock" | grep -o '/[^ ]*'); do
  mkdir -p "$work/root$(dirname "$library")"
  cp -L "$library" "$work/root$library"
done
echo "bench/vm: util-linux hwclock from $(basename "$deb"), busybox $(/bin/busybox | head -n 1 | awk '{print $2}')"

case ${PHASE_SETS:-1} in '' | *[!0-9]*) echo "bench/vm: PHASE_SETS is a count, not $PHASE_SETS" >&2; exit 1 ;; esac
mkdir -p "$work/root/guest"
{
  printf "PARTS='%s'\n" "$guest_parts"
  [ -z "${PHASE_SETS:-}" ] || printf "PHASE_SETS='%s'\n" "$PHASE_SETS"
  [ -z "${PHASE_TOOLS:-}" ] || printf "PHASE_TOOLS='%s'\n" "$PHASE_TOOLS"
} >"$work/root/guest/bench_settings.sh"
vm_build_initramfs "$src" "$work/root" "$work/rtcprobe" "$work/initrd.gz"
console="$bin/bench-console.log"
vm_boot "$kernel" "$work/initrd.gz" 2026-03-15T08:05:00 bench 2400 "$console" "skewadj_rounds=${ROUNDS:-5}" || echo "bench/vm: qemu ended with $?" >&2
tr -d '\r' <"$console" >"$bin/bench.txt"
grep -E '^BENCH' "$bin/bench.txt" || true
grep -q BENCH-DONE "$bin/bench.txt" || { echo "bench/vm: the benchmark did not finish" >&2; exit 1; }
bash "$src/bench/vm/summary.sh" "$bin/bench.txt"
case " $parts " in *" service "*) bash "$src/bench/vm/service_run.sh" "$bin" ;; esac
