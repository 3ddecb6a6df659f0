#!/usr/bin/env bash
# skewadj.service as shipped, under systemd as PID 1 of a QEMU guest whose RTC
# runs under the kernel's rtc_cmos driver: its sandbox lets the automatic run
# step both clocks and record it, the run puts the system clock on the RTC's
# date after systemd moved it to its epoch, its messages reach the journal as
# text, the setting's trace says why the sandbox refused it real-time
# priority, and without a calibration it does nothing.
# skewadj never runs on this machine.
# Usage: systemd_guest.sh SOURCE_DIR BINARY_DIR
source "$(dirname "$0")/lib.sh"
src=$1
bin=$(cd "$2" && pwd)
# shellcheck source=../vm/host_lib.sh
source "$src/tests/vm/host_lib.sh"

missing_package=$(vm_missing_package)
[ -n "$missing_package" ] || installed systemd || missing_package=systemd
if [ -n "$missing_package" ]; then
  missing vm "$missing_package"
  exit 77
fi
kernel=$(vm_kernel)

# The root (systemd_root.sh), the check, and a calibration owing 100 s.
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
cp "$src/tests/dist/guest/vm-check.service" "$root/usr/lib/systemd/system/"
cp "$src/tests/dist/guest/check.sh" "$root/guest/"
: >"$root/guest/in-systemd-guest"
# systemd moves a system clock that is behind its epoch forward to it at
# boot. The RTC starts on a day no release's own epoch has reached (today, or
# the installed systemd's day if that is later), and /usr/lib/clock-epoch
# puts the epoch 32 days after it: whatever the release, the boot's run finds
# the system clock a month and a day ahead of the RTC.
day=$(date -u +%Y-%m-%d)
built=$(date -u -r /usr/lib/systemd/systemd +%Y-%m-%d)
[[ $built > $day ]] && day=$built
rtc_base=$(date -u -d "$day 08:05:00" +%s)
base=$(date -u -d "@$rtc_base" +%Y-%m-%dT%H:%M:%S)
made=$(date -u -d "@$((rtc_base - 100000))" '+%m/%d/%Y, %H:%M:%S')
printf '%s\r\n' '   0.001000000000000' '      0.000000000000' '            0.000000' \
  "$made" "$made" >"$root/var/lib/skewadj/skewadj.inf"
touch -d "@$((rtc_base + 32 * 86400))" "$root/usr/lib/clock-epoch"
(cd "$root" && find . | /bin/busybox cpio -o -H newc -R 0:0 2>/dev/null | gzip -1) >"$work/initrd.gz"

console=$bin/tests/systemd-guest-console.log
status=0
timeout --kill-after=10 240 qemu-system-x86_64 \
  -accel tcg -machine q35,hpet=off -cpu qemu64,vendor=GenuineIntel -smp 1 -m 512 \
  -rtc "base=$base,clock=vm" -nic none -nographic -no-reboot \
  -kernel "$kernel" -initrd "$work/initrd.gz" \
  -append "console=ttyS0 clocksource=acpi_pm quiet panic=-1 sysrq_always_enabled=1 rdinit=/usr/lib/systemd/systemd systemd.unit=vm-check.service skewadj_systemd_guest=1 skewadj_prometheus=$prometheus skewadj_rtc_base=$rtc_base systemd.setenv=SKEWADJ_HOST_TRACE=/var/lib/skewadj/setting.trace" \
  </dev/null >"$console" 2>&1 || status=$?
[ $status = 0 ] || echo "systemd guest: qemu ended with status $status (124: timed out)"
tr -d '\r' <"$console" | grep -a '^RESULT ' || true
names=(boot-run journal-text priority no-file)
if [ $prometheus = 1 ]; then
  names+=(journal-line prometheus)
else
  echo "systemd guest: SKIPPED: the Prometheus drop-in (no skewadj-status built)"
fi
for name in "${names[@]}"; do
  tr -d '\r' <"$console" | grep -aq "^RESULT $name PASS" || fail "the guest's $name check did not pass"
done
if ! grep -aq 'GUEST-DONE' "$console"; then
  fail "the guest did not run its checks to their end; the console is in $console"
fi
[ "$failures" -eq 0 ]
