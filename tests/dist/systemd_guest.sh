#!/usr/bin/env bash
# skewadj.service as shipped, under systemd as PID 1 of a QEMU guest whose RTC
# runs under the kernel's rtc_cmos driver: its sandbox lets the automatic run
# step both clocks and record it, the run puts the system clock on the RTC's
# date after systemd moved it to its epoch, its messages reach the journal as
# text, the setting's trace says why the sandbox refused it real-time
# priority, and without a calibration it does nothing. Then the machine
# switched off and on: a clean shutdown leaves the shutdown line on the
# guest's disk, and the guest boots again with its RTC moved on as a
# battery-backed clock at a rate of its own moves it over days off; the run
# of that boot corrects the time off by the rates adopted.
# skewadj never runs on this machine.
# Usage: systemd_guest.sh SOURCE_DIR BINARY_DIR
source "$(dirname "$0")/lib.sh"
src=$1
bin=$(cd "$2" && pwd)
# shellcheck source=../vm/host_lib.sh
source "$src/tests/vm/host_lib.sh"

missing_package=$(vm_missing_package)
[ -n "$missing_package" ] || installed systemd || missing_package=systemd
[ -n "$missing_package" ] || installed e2fsprogs || missing_package=e2fsprogs
if [ -n "$missing_package" ]; then
  missing vm "$missing_package"
  exit 77
fi
kernel=$(vm_kernel)

# The root (systemd_root.sh), the checks, and the guest's disk holding a
# calibration owing 100 s.
# shellcheck source=systemd_root.sh
source "$src/tests/dist/systemd_root.sh"
root=$work/root
# With the status report built, the Prometheus drop-in refreshes its file.
prometheus=0
status_program=
if [ -x "$bin/skewadj-status" ]; then
  prometheus=1
  status_program=$bin/skewadj-status
fi
systemd_root "$root" "$src" "$bin/skewadj" "$status_program"
if [ $prometheus = 1 ]; then
  mkdir -p "$root/etc/systemd/system/skewadj.service.d" "$root/var/lib/prometheus/node-exporter"
  cp "$src/contrib/systemd/prometheus-textfile.conf" "$root/etc/systemd/system/skewadj.service.d/"
fi
cp "$src/tests/dist/guest/vm-check.service" "$src/tests/dist/guest/vm-disk.service" "$root/usr/lib/systemd/system/"
# A clean poweroff: its unit, and the program systemd hands the end to.
cp /usr/lib/systemd/system/systemd-poweroff.service "$root/usr/lib/systemd/system/"
vm_copy_with_libraries "$root" /usr/lib/systemd/systemd-shutdown
cp "$src/tests/dist/guest/check.sh" "$src/tests/dist/guest/disk.sh" "$root/guest/"
: >"$root/guest/in-systemd-guest"
# The virtio disk's drivers, modules of the guest's kernel.
modules=$(dirname "$(find "$(dirname "$(dirname "$kernel")")/lib/modules" -name virtio_blk.ko | head -n 1)")/..
mkdir -p "$root/lib/modules-guest"
for module in virtio/virtio_ring virtio/virtio virtio/virtio_pci_modern_dev virtio/virtio_pci_legacy_dev \
  virtio/virtio_pci block/virtio_blk; do
  cp "$modules/$module.ko" "$root/lib/modules-guest/" || fail "the guest's kernel has no $module.ko"
done
# systemd moves a system clock that is behind its epoch forward to it at
# boot. The RTC starts on a day no release's own epoch has reached (today, or
# the installed systemd's day if that is later), and /usr/lib/clock-epoch
# puts the epoch 32 days after it: whatever the release, the boot's run finds
# the system clock a month and a day ahead of the RTC.
day=$(date -u +%Y-%m-%d)
built=$(date -u -r /usr/lib/systemd/systemd +%Y-%m-%d)
[[ $built > $day ]] && day=$built
rtc_base=$(date -u -d "$day 08:05:00" +%s)
made=$(date -u -d "@$((rtc_base - 100000))" '+%m/%d/%Y, %H:%M:%S')
state=$work/state
mkdir -p "$state"
printf '%s\r\n' '   0.001000000000000' '      0.000000000000' '            0.000000' \
  "$made" "$made" >"$state/skewadj.inf"
# ext4 without a journal: what the guest synced is on the image as debugfs
# reads it, whether or not the file system was unmounted.
disk=$work/disk.img
mkfs.ext4 -q -F -O ^has_journal -E root_owner=0:0 -d "$state" "$disk" 16M >/dev/null ||
  { fail "mkfs.ext4 could not make the guest's disk"; exit 1; }
touch -d "@$((rtc_base + 32 * 86400))" "$root/usr/lib/clock-epoch"
(cd "$root" && find . | /bin/busybox cpio -o -H newc -R 0:0 2>/dev/null | gzip -1) >"$work/initrd.gz"

# The time off between the boots, and the RTC's gain over it: 50 ppm, as a
# battery-backed clock colder than the running board gains. QEMU's RTC runs
# at the guest's own rate while it runs, so the right correction rate while
# running is 0 and while off -50 ppm (seconds of correction per second); off
# a quarter of the time, their average is -12.5 ppm. The first boot ends by
# adopting these rates (skewadj_factor, skewadj_rates: the file's factor, and
# DIFFERENCE,SHARE or -,- for the average alone).
OFF_SECONDS=400000
OFF_GAIN=20
FACTOR=-0.0000125
RATES=-5e-05,0.25

# guest_boot BOOT RTC_BASE CONSOLE: boots the guest from the same initramfs
# and disk, the RTC starting at RTC_BASE (seconds since 1970, UTC).
guest_boot() {
  local status=0
  timeout --kill-after=10 240 qemu-system-x86_64 \
    -accel tcg -machine q35,hpet=off -cpu qemu64,vendor=GenuineIntel -smp 1 -m 512 \
    -rtc "base=$(date -u -d "@$2" +%Y-%m-%dT%H:%M:%S),clock=vm" -nic none -nographic -no-reboot \
    -kernel "$kernel" -initrd "$work/initrd.gz" -drive "file=$disk,format=raw,if=virtio" \
    -append "console=ttyS0 clocksource=acpi_pm quiet panic=-1 sysrq_always_enabled=1 rdinit=/usr/lib/systemd/systemd systemd.unit=vm-check.service skewadj_systemd_guest=1 skewadj_boot=$1 skewadj_prometheus=$prometheus skewadj_rtc_base=$2 skewadj_factor=$FACTOR skewadj_rates=$RATES systemd.setenv=SKEWADJ_HOST_TRACE=/var/lib/skewadj/setting.trace" \
    </dev/null >"$3" 2>&1 || status=$?
  [ $status = 0 ] || echo "systemd guest: boot $1: qemu ended with status $status (124: timed out)"
  tr -d '\r' <"$3" | grep -a '^RESULT ' || true
}

# passed CONSOLE NAME...: each named check passed, and the guest ran to its end.
passed() {
  local console=$1 name
  shift
  for name in "$@"; do
    tr -d '\r' <"$console" | grep -aq "^RESULT $name PASS" || fail "the guest's $name check did not pass"
  done
  grep -aq 'GUEST-DONE' "$console" || fail "the guest did not run its checks to their end; the console is in $console"
}

# The guest's file as the disk holds it, its line ends kept.
disk_file() { debugfs -R "cat /$1" "$disk" 2>/dev/null; }

# The seconds since 1970 of a journal line's reading, "DATE TIME.mmm".
line_epoch() { echo "$(date -u -d "$1 ${2%.*}" +%s).${2#*.}"; }

console=$bin/tests/systemd-guest-console.log
started=$SECONDS
guest_boot 1 "$rtc_base" "$console"
names=(boot-run journal-text priority no-file shutdown-unit)
if [ $prometheus = 1 ]; then
  names+=(journal-line prometheus)
else
  echo "systemd guest: SKIPPED: the Prometheus drop-in (no skewadj-status built)"
fi
passed "$console" "${names[@]}"
boot_id=$(tr -d '\r' <"$console" | sed -n 's/^BOOT-ID //p' | head -n 1)

# The clean shutdown left its line on the disk, after the adoption's: the
# RTC's second, no step, the file's record and the journal's totals, this
# boot's id.
disk_file skewadj.jnl | tr -d '\r' >"$work/shut.jnl"
disk_file skewadj.inf | tr -d '\r ' >"$work/shut.inf"
rate_line=()
shutdown_line=()
read -r -a rate_line < <(grep '^rate ' "$work/shut.jnl" | tail -n 1) || true
read -r -a shutdown_line < <(tail -n 1 "$work/shut.jnl") || true
if [ "${shutdown_line[0]:-}" = shutdown ] && [[ ${shutdown_line[2]} == *.000 ]] && [ "${shutdown_line[3]}" = +0 ] &&
  awk -v f="${shutdown_line[4]}" -v r="${shutdown_line[5]}" -v t="${shutdown_line[6]}" \
    'NR == 1 { ok = $1 + 0 == f + 0 } NR == 2 { ok = ok && $1 + 0 == r + 0 } NR == 3 { ok = ok && $1 + 0 == t + 0 }
     END { exit !ok }' "$work/shut.inf" &&
  [ "${shutdown_line[7]}" = "${rate_line[7]:-}" ] && [ "${shutdown_line[8]}" = "${rate_line[8]:-}" ] &&
  [ -n "$boot_id" ] && [ "${shutdown_line[9]:-}" = "$boot_id" ]; then
  echo "systemd guest: the shutdown line: ${shutdown_line[*]}"
else
  fail "no shutdown line of the boot $boot_id after the rate line; the journal on the disk: $(cat "$work/shut.jnl")"
fi
shut_at=$(line_epoch "${shutdown_line[1]:-1970-01-01}" "${shutdown_line[2]:-00:00:00.000}")

# Switched on again: the RTC has run on for the time off, and gained.
off_console=$bin/tests/systemd-guest-console-off.log
off_base=$((${shut_at%.*} + OFF_SECONDS + OFF_GAIN))
guest_boot 2 "$off_base" "$off_console"
passed "$off_console" off-run
off_boot_id=$(tr -d '\r' <"$off_console" | sed -n 's/^BOOT-ID //p' | head -n 1)
echo "systemd guest: two boots in $((SECONDS - started)) s"

# The run of the second boot: a line of its own boot, the first after the
# shutdown line. Its step and the residue it carried make up what the rates
# owe since the adoption, whose reading is the rate line's: the rate while
# running over the rest of the first boot and the second's uptime at the
# run, the rate while off over the time between (running = factor - SHARE x
# DIFFERENCE, off = factor + (1 - SHARE) x DIFFERENCE; one rate: the factor
# over all of it).
disk_file skewadj.jnl | tr -d '\r' >"$work/on.jnl"
run_line=()
read -r -a run_line < <(awk '$1 == "shutdown" { seen = 1; next } seen && $1 == "auto"' "$work/on.jnl" | head -n 1) || true
if [ "${run_line[0]:-}" = auto ] && [ -n "$off_boot_id" ] && [ "${run_line[9]:-}" = "$off_boot_id" ] &&
  [ "$off_boot_id" != "$boot_id" ] && [[ ${run_line[10]:-} =~ ^[0-9]+$ ]]; then
  adopted_at=$(line_epoch "${rate_line[1]:-1970-01-01}" "${rate_line[2]:-00:00:00.000}")
  run_at=$(line_epoch "${run_line[1]}" "${run_line[2]}")
  owed=$(awk -v f="$FACTOR" -v rates="$RATES" -v a="$adopted_at" -v s="$shut_at" -v r="$run_at" \
    -v up="${run_line[10]}" 'BEGIN {
      split(rates, pair, ","); difference = pair[1] == "-" ? 0 : pair[1]; share = pair[2] == "-" ? 0 : pair[2]
      running = s - a + up / 1000; off = r - a - running
      printf "%.3f", (f - share * difference) * running + (f + (1 - share) * difference) * off }')
  awk -v owed="$owed" -v step="${run_line[3]}" -v residue="${run_line[5]}" \
    'BEGIN { d = step + residue - owed; exit !(d < 0.01 && d > -0.01 && residue <= 0.5 && residue >= -0.5) }' ||
    fail "the run after the time off stepped ${run_line[3]} s carrying ${run_line[5]} s; the rates owed $owed s"
  # The rates are the guest's own: what the run owed undid the RTC's gain
  # over the time off.
  awk -v owed="$owed" -v gain="$OFF_GAIN" 'BEGIN { d = owed + gain; exit !(d < 0.1 && d > -0.1) }' ||
    fail "the rates owed $owed s for an RTC $OFF_GAIN s ahead after the time off"
  echo "systemd guest: after $OFF_SECONDS s off, the RTC $OFF_GAIN s ahead: stepped ${run_line[3]} s, owed $owed s"
else
  fail "no run of the boot ${off_boot_id:-unknown} after the shutdown line; the journal on the disk: $(cat "$work/on.jnl")"
fi
[ "$failures" -eq 0 ]
