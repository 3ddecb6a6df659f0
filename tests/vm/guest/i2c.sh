# The scenarios of the 32-bit ARM guest, run by its /init: a DS1338 on the
# board's I2C bus, made /dev/rtc1 here, which has no update interrupt
# (RTC_UIE_ON: EINVAL), so that skewadj waits for its ticks by reading it,
# each read a bus transfer of milliseconds. Each prints one line
# "RESULT name PASS|FAIL detail"; the host checks them.
# QEMU's model of the chip reads its day of the week shifted by the days a
# setting moved its date, so nothing here reads that register.
# Runs only inside the test guest: its /init sets the marker, its kernel
# command line names the mode and its root holds /guest/in-guest.
if [ "${SKEWADJ_VM_GUEST:-}" != 1 ] || [ ! -e /guest/in-guest ] || ! grep -q 'skewadj_vm=' /proc/cmdline; then
  echo "$0: runs only inside the skewadj test guest" >&2
  exit 99
fi
. /guest/guest_lib.sh || exit 99

CR=$(printf '\r')
RTC=/dev/rtc1
result() { echo "RESULT $1 $2 ${3:-}"; }
within() { [ "$1" -le "$2" ] && [ "$2" -le "$3" ]; }
# within_ms LOW VALUE HIGH, for decimals
within_ms() { awk -v low="$1" -v value="${2:-x}" -v high="$3" 'BEGIN { exit !(value != "x" && value + 0 >= low && value + 0 <= high) }'; }
expect_stderr() { printf '%s\n' "$2" | cmp -s - "$1"; }
setting_line() {
  echo "Correction taken as a setting: $1 s would mean a drift beyond 200 ppm; the factor is kept and a new calibration period begins now."
}

echo ds1338 0x68 >/sys/bus/i2c/devices/i2c-0/new_device
for tenth in $(seq 50); do
  [ -c $RTC ] && break
  sleep 0.1
done
name=$(cat /sys/class/rtc/rtc1/name 2>/dev/null)
if [ -c $RTC ]; then
  result i2c-device PASS "$RTC: $name"
else
  result i2c-device FAIL "no $RTC after creating the DS1338 at 0x68: $(ls /sys/bus/i2c/devices/ | tr '\n' ' ')"
  echo "SCENARIOS-DONE"
  exit 0
fi
export SKEWADJ_MACHINE=host:$RTC RTCPROBE_RTC=$RTC
# skewadj's record of its settings, shown with a failure
trace=/tmp/settings.trace
export SKEWADJ_HOST_TRACE=$trace
record() { tr '\n' '|' <"$trace" 2>/dev/null; }

rtc_epoch() {
  date -u -D '%a %b %e %H:%M:%S %Y' -d "$(hwclock -r -u -f $RTC | sed 's/  *[-0-9.]* seconds$//')" +%s
}
# Both clocks to a UTC time "YYYY-MM-DD HH:MM:SS", the RTC read back.
set_clocks() {
  date -u -s "$1" >/dev/null && hwclock -w -u -f $RTC || return 1
  within -1 $(($(rtc_epoch) - $(date -u +%s))) 1 || echo "note: the RTC holds $(hwclock -r -u -f $RTC) for $(date -u)"
}
# The RTC's boundary against the clocks: "MONOTONIC_MS SYSTEM_MINUS_RTC_MS UNCERTAINTY_MS".
boundary() { rtcprobe edge 1 | awk -F'[= ]' '$1 == "edge" { print $3, $7, $9 }'; }
shift_ms() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; while (d >= 500) d -= 1000; while (d < -500) d += 1000; printf "%.1f", d }'; }

# How far the system clock may stand from the RTC after a setting, in ms:
# a setting half a second off fails; how close it comes (each read a bus
# transfer, slower on a loaded host) is the benchmark's to measure.
gap_ms=100

work=$(mktemp -d)
cd "$work" || exit 1
export TZ=UTC0

# --- no update interrupt: the measuring aid's request is refused as skewadj's is
probe_error=$(rtcprobe phase 1 2>&1 >/dev/null)
if [ "$probe_error" = "rtcprobe: RTC_UIE_ON: Invalid argument" ]; then
  result i2c-no-update-interrupt PASS
else
  result i2c-no-update-interrupt FAIL "the update interrupt's request gave: $probe_error"
fi

# --- install, then a step of whole seconds: the RTC runs on from the time
# given, its boundary where it was, and the system clock set with it. The
# boundary is found by reads of 8-19 ms each: a boundary left where it was
# shows within tens of milliseconds, a setting half a second off does not --
set_clocks "2026-03-17 10:00:00"
sleep 1
skewadj -f i2c.inf -i 2>err; rc_install=$?
bytes=$(wc -c <i2c.inf)
set -- $(boundary)
phase_before=$1
before=$(rtc_epoch)
skewadj -f i2c.inf 7 2>>err; rc=$?
after=$(rtc_epoch)
set -- $(boundary)
phase_after=$1 gap=$2 uncertainty=$3
shift=$(shift_ms "$phase_after" "$phase_before")
moved=$((after - before - 7))
if [ $rc_install = 0 ] && [ "$bytes" = 110 ] && [ $rc = 0 ] && expect_stderr err "$(setting_line +7)" &&
   within 0 $moved 6 && within_ms -100 "$shift" 100 && within_ms -$gap_ms "$gap" $gap_ms; then
  result i2c-step PASS "boundary moved by $shift ms, system minus RTC $gap ms (+/- $uncertainty ms), the run took $moved s beyond the step"
else
  result i2c-step FAIL "rc=$rc_install/$rc bytes=$bytes moved=$moved shift=$shift ms gap=$gap ms stderr=$(tr -d "$CR" <err) settings: $(record)"
fi

# --- skewadj-status: the RTC's offset as the measuring aid sees it ----------
set_clocks "2026-03-24 10:00:00"
skewadj -f status.inf -i 2>err
date -u -s "@$(($(date -u +%s) + 5))" >/dev/null
skewadj-status -f status.inf >status.txt 2>>err; rc=$?
set -- $(boundary)
probe=$2
reported=$(sed -n 's/^rtc offset: *\([-+0-9.]*\) s (the RTC behind the system clock)$/\1/p' status.txt)
if [ $rc = 0 ] && [ ! -s err ] && awk -v r="$reported" -v p="$probe" 'BEGIN { d = r + p / 1000; exit !(r != "" && d > -0.05 && d < 0.05) }'; then
  result i2c-status PASS "rtc offset $reported s, the aid $probe ms"
else
  result i2c-status FAIL "rc=$rc reported=$reported probe=$probe stderr=$(tr -d "$CR" <err) status: $(tr '\n' '|' <status.txt)"
fi

# --- a calibration and an automatic run: the factor learned is used --------
# The clock loses 15 s a day: set right by hand after a day, and a day later
# the automatic run owes what the factor says since the install.
line_epoch() { date -u -D '%m/%d/%Y, %H:%M:%S' -d "$(sed -n "${2}p" "$1" | tr -d "$CR")" +%s; }
set_clocks "2026-03-31 06:00:00"
skewadj -f drift.inf -i 2>err
base=$(line_epoch drift.inf 5)
set_clocks "2026-04-01 05:59:45"
skewadj -f drift.inf 15 2>>err; rc_manual=$?
factor=$(sed -n '1s/\r$//p' drift.inf)
rtc=$(rtc_epoch)
set_clocks "$(date -u -d "@$((rtc + 86400 - 15))" '+%Y-%m-%d %H:%M:%S')"
before=$(rtc_epoch)
skewadj -f drift.inf 2>>err; rc=$?
after=$(rtc_epoch)
set -- $(boundary)
gap=$2
owed=$(awk -v f="$factor" -v e="$((before + 1 - base))" 'BEGIN { printf "%.0f", f * e }')
moved=$((after - before - owed))
if [ $rc_manual = 0 ] && [ $rc = 0 ] && [ ! -s err ] && within -1 $moved 7 && within_ms -$gap_ms "$gap" $gap_ms &&
   awk -v f="$factor" 'BEGIN { r = f * 86400 / 15; exit !(r > 0.999 && r < 1.0) }'; then
  result i2c-automatic-run PASS "factor $factor, stepped about $owed s, system minus RTC $gap ms"
else
  result i2c-automatic-run FAIL "rc=$rc_manual/$rc owed=$owed moved=$moved factor=$factor gap=$gap ms stderr=$(tr -d "$CR" <err) settings: $(record)"
fi

# --- an hour's step on an RTC that keeps local time, across midnight --------
printf '0.0 0 0.0\n0\nLOCAL\n' >/etc/adjtime
set_clocks "2026-04-02 23:30:00"
before=$(rtc_epoch)
skewadj +h 2>err; rc=$?
rtc=$(rtc_epoch)
set -- $(boundary)
gap=$2
moved=$((rtc - before - 3600))
rtc_date=$(date -u -d "@$rtc" '+%Y-%m-%d')
rm -f /etc/adjtime
if [ $rc = 0 ] && [ ! -s err ] && within 0 $moved 6 && [ "$rtc_date" = 2026-04-03 ] && within_ms -$gap_ms "$gap" $gap_ms; then
  result i2c-hour PASS "rtc $(date -u -d "@$rtc"), system minus RTC $gap ms"
else
  result i2c-hour FAIL "rc=$rc moved=$moved date=$rtc_date gap=$gap ms stderr=$(tr -d "$CR" <err) settings: $(record)"
fi

echo "SCENARIOS-DONE"
