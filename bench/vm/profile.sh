#!/usr/bin/env bash
# What a run of skewadj costs in the test guest, against starting a static
# program that does nothing: the system calls of each operation (strace -c)
# and the CPU time of each, as a ratio to busybox `true` measured in the same
# boot. Every build given is measured side by side in that one boot.
# Usage: [ROUNDS=N (default 9)] [PROFILE_BASELINE=REV] [PROFILE_SHARED=0]
#        bash bench/vm/profile.sh [BINARY_DIR]
#   the builds: static (build-static, as the guest tests run it) and shared
#   (build/skewadj, the C library shared, as the package ships it; left out
#   with PROFILE_SHARED=0, for more rounds in the same time); with
#   PROFILE_BASELINE the same built from that revision, for a before and
#   after in one boot. skewadj runs only in the guest.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
bin=${1:-$src/build-bench/vm}
mkdir -p "$bin"
# shellcheck source=../../tests/vm/host_lib.sh
source "$src/tests/vm/host_lib.sh"
missing_package=$(vm_missing_package)
[ -z "$missing_package" ] || { echo "bench/vm: needs package $missing_package (make test-deps)" >&2; exit 1; }
command -v strace >/dev/null || { echo "bench/vm: needs package strace (make test-deps)" >&2; exit 1; }
kernel=$(vm_kernel)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
vm_build_programs "$src" "$work/rtcprobe"
(cd "$src" && cmake --preset default >/dev/null && cmake --build build --target skewadj -j4 >/dev/null) ||
  { echo "bench/vm: the shared build did not build" >&2; exit 1; }

root=$work/root
mkdir -p "$root"
vm_copy_with_libraries "$root" "$(command -v strace)"
# name and executable of each build, one a line, for the guest
add_build() {
  mkdir -p "$root/builds/$1"
  cp "$2" "$root/builds/$1/skewadj"
  [ "$3" = static ] || vm_copy_with_libraries "$root" "$2"
  echo "$1" >>"$root/builds/list"
}
add_build static "$src/build-static/skewadj" static
shared=${PROFILE_SHARED:-1}
[ "$shared" = 0 ] || add_build shared "$src/build/skewadj" shared
if [ -n "${PROFILE_BASELINE:-}" ]; then
  old=$work/baseline
  mkdir -p "$old"
  git -C "$src" archive "$PROFILE_BASELINE" | tar -x -C "$old"
  (cd "$old" && cmake --preset static >/dev/null && cmake --build build-static --target skewadj -j4 >/dev/null &&
    cmake --preset default -DSKEWADJ_TESTS=OFF >/dev/null && cmake --build build --target skewadj -j4 >/dev/null) ||
    { echo "bench/vm: $PROFILE_BASELINE did not build" >&2; exit 1; }
  add_build baseline-static "$old/build-static/skewadj" static
  [ "$shared" = 0 ] || add_build baseline-shared "$old/build/skewadj" shared
fi
vm_build_initramfs "$src" "$root" "$work/rtcprobe" "$work/initrd.gz"
console="$bin/profile-console.log"
vm_boot "$kernel" "$work/initrd.gz" 2026-03-15T08:05:00 profile 900 "$console" "skewadj_rounds=${ROUNDS:-9}" ||
  echo "bench/vm: qemu ended with $?" >&2
tr -d '\r' <"$console" >"$work/console.txt"
grep -q PROFILE-DONE "$work/console.txt" || { echo "bench/vm: the profile did not finish" >&2; cat "$work/console.txt" >&2; exit 1; }

echo "--- system calls (strace -c -f), one run each"
awk '$1 == "PROFILE-CALLS" { $1 = ""; print substr($0, 2) }' "$work/console.txt"
echo "--- the busiest calls of each build's automatic run"
awk '$1 == "PROFILE-TABLE" && $3 == "automatic" { $1 = ""; print substr($0, 2) }' "$work/console.txt"
echo "--- minor page faults, one run each"
awk '$1 == "PROFILE-FAULTS" { $1 = ""; print substr($0, 2) }' "$work/console.txt"
echo "--- an automatic run of the static build, call by call (strace -r -T)"
awk '$1 == "PROFILE-TRACE" { $1 = ""; print substr($0, 2) }' "$work/console.txt"
echo "--- CPU (user + system) per run, median and least of the rounds; ratio of the medians to busybox true's of the same boot"
awk '$1 == "PROFILE-CPU" {
    key = $2 " " $3; split($4, kv, "="); n[key]++; value[key, n[key]] = kv[2] + 0
    if (!(key in seen)) { seen[key] = 1; order[++keys] = key }
  }
  function median(key,   i, j, t, count, sorted) {
    count = n[key]
    for (i = 1; i <= count; ++i) sorted[i] = value[key, i]
    for (i = 2; i <= count; ++i) for (j = i; j > 1 && sorted[j - 1] > sorted[j]; --j) { t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t }
    least[key] = sorted[1]
    return count % 2 ? sorted[(count + 1) / 2] : (sorted[count / 2] + sorted[count / 2 + 1]) / 2
  }
  END {
    base = median("busybox true")
    for (i = 1; i <= keys; ++i) {
      key = order[i]; middle = median(key)
      printf "%-28s median %7.2f ms, least %7.2f ms  %5.2fx true  (%d runs)\n", key, middle, least[key], middle / base, n[key]
    }
  }' "$work/console.txt"
