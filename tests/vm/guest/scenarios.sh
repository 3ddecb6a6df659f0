# The scenarios of the virtual-machine test, run by the guest's /init. Each
# prints one line "RESULT name PASS|FAIL|SKIP detail"; the host checks them.
# Runs only inside the test guest: its /init sets the marker, its kernel
# command line names the mode and its root holds /guest/in-guest.
if [ "${SKEWADJ_VM_GUEST:-}" != 1 ] || [ ! -e /guest/in-guest ] || ! grep -q 'skewadj_vm=' /proc/cmdline; then
  echo "$0: runs only inside the skewadj test guest" >&2
  exit 99
fi
. /guest/guest_lib.sh || exit 99

CR=$(printf '\r')

result() { echo "RESULT $1 $2 ${3:-}"; }

# The RTC, as the guest's own hwclock reads it, and the system clock, in
# seconds since 1970 (the RTC taken as UTC).
rtc_epoch() {
  local line
  line=$(hwclock -r -u) || return 1
  date -u -D '%a %b %e %H:%M:%S %Y' -d "$(echo "$line" | sed 's/  *[-0-9.]* seconds$//')" +%s
}
sys_epoch() { date -u +%s; }
show_clocks() { echo "  rtc: $(hwclock -r -u)"; echo "  sys: $(date -u)"; }

# Sets both clocks to a UTC time "YYYY-MM-DD HH:MM:SS".
set_clocks() { date -u -s "$1" >/dev/null && hwclock -w -u; }

# A time line of the information file in seconds since 1970.
line_epoch() { date -u -D '%m/%d/%Y, %H:%M:%S' -d "$(sed -n "${2}p" "$1" | tr -d "$CR")" +%s; }
line_text() { sed -n "${2}p" "$1" | tr -d "$CR"; }

# within LOW VALUE HIGH
within() { [ "$1" -le "$2" ] && [ "$2" -le "$3" ]; }

# Where the kernel makes the update interrupt from the alarm (the ARM
# boards' PL031), the interrupt after a setting follows the setting, not the
# RTC's second: there the host asks (skewadj_boundary=read) for the RTC's
# boundaries to be found by reading it.
boundary_read=
grep -q 'skewadj_boundary=read' /proc/cmdline && boundary_read=1
# The seconds a run may move the RTC on by: a run whose information file has
# no chip learned beside it yet sets at the learning moment, watches the
# boundary after it and makes the setting again, up to 2 s more; the host
# may name more (skewadj_run_s=N).
run_s=$(sed -n 's/.*skewadj_run_s=\([0-9]*\).*/\1/p' /proc/cmdline)
run_s=${run_s:-6}
# How far a step of whole seconds may move the RTC's boundary, in ms: the
# PC's chip restarts its second at the setting, within 150 ms of the
# boundary; the host names a closer bound for a chip that keeps its phase
# (skewadj_phase_ms=N).
phase_ms=$(sed -n 's/.*skewadj_phase_ms=\([0-9]*\).*/\1/p' /proc/cmdline)
phase_ms=${phase_ms:-150}

# The fraction of the second of the guest's monotonic clock at the RTC's
# update interrupt, or at its boundary, in milliseconds, averaged over three.
tick_phase() {
  if [ -n "$boundary_read" ]; then rtcprobe edge 3 | grep '^edge '; else rtcprobe phase 3; fi |
    awk -F'[= ]' 'NR == 1 { first = $3 }
    { d = $3 - first; if (d > 500) d -= 1000; if (d < -500) d += 1000; sum += d }
    END { printf "%.3f", first + sum / NR }'
}

# The system clock minus the RTC at one of its ticks, in milliseconds.
system_minus_rtc() {
  if [ -n "$boundary_read" ]; then rtcprobe edge 1; else rtcprobe phase 1; fi |
    sed -n 's/.*system_minus_rtc=\([-0-9.]*\).*/\1/p'
}

expect_stderr() { printf '%s\n' "$2" | cmp -s - "$1"; }

# A correction by hand that no drift explains, told as a setting.
setting_line() {
  echo "Correction taken as a setting: $1 s would mean a drift beyond 200 ppm; the factor is kept and a new calibration period begins now."
}

work=$(mktemp -d)
cd "$work" || exit 1

# An hour step is for an RTC that keeps local time across a change of
# daylight saving time: until the RTC in UTC is tried, the RTC keeps LOCAL
# with local time as UTC, so every time below reads the same either way.
export TZ=UTC0
printf '0.0 0 0.0\n0\nLOCAL\n' >/etc/adjtime

# --- a device that is not there: nothing moves, install leaves no file -------
set_clocks "2026-03-15 08:05:00"
before=$(rtc_epoch)
SKEWADJ_MACHINE=host:/dev/nonexistent skewadj +h 2>err; rc=$?
SKEWADJ_MACHINE=host:/dev/nonexistent skewadj -f none.inf -i 2>err_install; rc_install=$?
after=$(rtc_epoch)
message="Cannot open real-time clock /dev/nonexistent: No such file or directory (ENOENT).
Load the RTC's kernel driver (modprobe rtc_cmos on a PC) or name the device with SKEWADJ_MACHINE=host:/dev/rtcN; a container, or a virtual machine without an RTC, has no clock to correct."
if [ $rc = 4 ] && [ $rc_install = 4 ] && expect_stderr err "$message" && expect_stderr err_install "$message" &&
   [ ! -e none.inf ] && within 0 $((after - before)) 2; then
  result missing-device PASS
else
  result missing-device FAIL "rc=$rc install_rc=$rc_install stderr=$(cat err err_install | tr -d "$CR")"
fi

# --- a device held by another program: retried for 5 s, then busy ----------
sleep 7 </dev/rtc0 &
holder=$!
sleep 0.2
start=$(cut -d' ' -f1 /proc/uptime)
skewadj +h 2>err; rc=$?
end=$(cut -d' ' -f1 /proc/uptime)
kill $holder; wait $holder 2>/dev/null
waited=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%d", (b - a) * 10 }')
if [ $rc = 4 ] && expect_stderr err "Real-time clock /dev/rtc0 is busy: Device or resource busy (EBUSY)." &&
   within 48 "$waited" 65; then
  result busy-device PASS "gave up after $waited tenths of a second"
else
  result busy-device FAIL "rc=$rc tenths=$waited stderr=$(tr -d "$CR" <err)"
fi

# --- a device freed while the run retries: the run goes on ------------------
sleep 1 </dev/rtc0 &
holder=$!
sleep 0.2
skewadj -f freed.inf -i 2>err; rc=$?
wait $holder
if [ $rc = 0 ] && [ ! -s err ] && [ -s freed.inf ]; then
  result busy-then-free PASS
else
  result busy-then-free FAIL "rc=$rc stderr=$(tr -d "$CR" <err)"
fi

# --- install: five lines, zeros and the RTC's time twice --------------------
set_clocks "2026-03-15 08:05:00"
before=$(rtc_epoch)
skewadj -i 2>err; rc=$?
after=$(rtc_epoch)
zeros=$(printf '      0.000000000000\r\n      0.000000000000\r\n            0.000000\r\n')
if [ $rc = 0 ] && [ ! -s err ] && [ "$(wc -c <skewadj.inf)" = 110 ] &&
   [ "$(head -3 skewadj.inf)" = "$zeros" ] && [ "$(line_text skewadj.inf 4)" = "$(line_text skewadj.inf 5)" ] &&
   within "$before" "$(line_epoch skewadj.inf 4)" "$after"; then
  result install PASS "$(line_text skewadj.inf 4)"
else
  result install FAIL "rc=$rc rtc $before..$after file: $(tr -d "$CR" <skewadj.inf | tr '\n' '|')"
fi

# --- the hour steps, across midnight, month, year and leap day -------------
# start (UTC) | operation | seconds [| poll: the tick waited for by reading
# the clock over and over, as on a device without the update interrupt]
for row in "2026-01-31 23:30:00|+h|3600" "2026-02-01 00:30:00|-h|-3600" \
           "2027-12-31 23:45:10|+h|3600" "2028-03-01 00:20:00|-h|-3600" \
           "2026-07-10 12:00:00|+h|3600" "2026-02-01 00:30:00|-h|-3600|poll"; do
  start=${row%%|*}; rest=${row#*|}; operation=${rest%%|*}; seconds=${rest#*|}
  poll=${seconds#*|}; seconds=${seconds%%|*}
  [ "$poll" = poll ] || poll=
  name="hour$operation-from-$(echo "$start" | tr ' :' '_-')${poll:+-$poll}"
  set_clocks "$start"
  before=$(rtc_epoch)
  if [ -n "$poll" ]; then
    SKEWADJ_HOST_POLL=1 skewadj "$operation" 2>err; rc=$?
  else
    skewadj "$operation" 2>err; rc=$?
  fi
  rtc=$(rtc_epoch); sys=$(sys_epoch)
  moved=$((rtc - before - seconds))
  expected=$(date -u -d "@$((before + seconds))" '+%Y-%m-%d')
  rtc_date=$(date -u -d "@$rtc" '+%Y-%m-%d')
  # the system clock against the RTC at its tick, in ms: a step across
  # midnight leaves them as close as one within the day
  gap=$(system_minus_rtc)
  close=$(awk -v gap="${gap:-9999}" 'BEGIN { print (gap > -50 && gap < 50) ? "yes" : "no" }')
  if [ $rc = 0 ] && [ ! -s err ] && within 0 $moved $run_s && within -2 $((sys - rtc)) 2 && [ "$close" = yes ] &&
     [ "$rtc_date" = "$expected" ]; then
    result "$name" PASS "rtc $(hwclock -r -u | sed 's/  *[-0-9.]* seconds$//'), sys $(date -u), sys-rtc ${gap} ms"
  else
    result "$name" FAIL "rc=$rc moved=$moved sys-rtc=$((sys - rtc)) s, ${gap:-?} ms date=$rtc_date/$expected stderr=$(tr -d "$CR" <err)"
  fi
done

# --- the system clock a month and a day off the RTC: the run says so, and
# the step leaves the system clock on the RTC's date ---------------------------
# start of both (UTC) | days the system clock is ahead | operation | seconds
for row in "2026-08-10 12:00:00|32|5|5" "2026-01-31 23:30:00|32|+h|3600" "2026-03-15 08:05:00|-32|-h|-3600"; do
  start=${row%%|*}; rest=${row#*|}; days=${rest%%|*}; rest=${rest#*|}; operation=${rest%%|*}; seconds=${rest#*|}
  name="dates-apart$operation-sys$days"
  set_clocks "$start"
  date -u -s "@$(($(sys_epoch) + days * 86400))" >/dev/null
  rm -f apart.inf
  skewadj -f apart.inf -i 2>err_install; rc_install=$?
  before=$(rtc_epoch)
  case $operation in
    [+-]h) skewadj "$operation" 2>err; rc=$? ;;
    *) skewadj -f apart.inf "$operation" 2>err; rc=$? ;;
  esac
  rtc=$(rtc_epoch)
  moved=$((rtc - before - seconds))
  warning="Warning: the RTC says $(date -u -d "@$before" +%m/%d/%Y) and the system clock $(date -u -d "@$((before + days * 86400))" +%m/%d/%Y); set the wrong one right and start a new calibration (see skewadj(8))."
  # a correction just after the install is the clock set right, not a drift
  case $operation in [+-]h) ;; *) warning="$warning
$(setting_line "+$seconds")" ;; esac
  gap=$(system_minus_rtc)
  close=$(awk -v gap="${gap:-9999}" 'BEGIN { print (gap > -50 && gap < 50) ? "yes" : "no" }')
  if [ $rc_install = 0 ] && [ ! -s err_install ] && [ $rc = 0 ] && expect_stderr err "$warning" &&
     within 0 $moved $run_s && [ "$close" = yes ]; then
    result "$name" PASS "rtc $(hwclock -r -u | sed 's/  *[-0-9.]* seconds$//'), sys $(date -u), sys-rtc ${gap} ms"
  else
    result "$name" FAIL "rc=$rc_install/$rc moved=$moved sys-rtc=${gap:-?} ms sys $(date -u) stderr=$(cat err_install err)"
  fi
done

# --- the RTC keeping local time (/etc/adjtime LOCAL, TZ one hour east) ------
printf '0.0 0 0.0\n0\nLOCAL\n' >/etc/adjtime
set_clocks "2026-06-15 11:00:00"      # the RTC holds local time 11:00 ...
date -u -s "2026-06-15 10:00:00" >/dev/null   # ... while UTC is 10:00
before=$(rtc_epoch)
TZ=CET-1 skewadj +h 2>err; rc=$?
rtc=$(rtc_epoch); sys=$(sys_epoch)
rm /etc/adjtime
moved=$((rtc - before - 3600))
if [ $rc = 0 ] && [ ! -s err ] && within 0 $moved $run_s && within 3598 $((rtc - sys)) 3602; then
  result local-timescale PASS "rtc $(date -u -d "@$rtc" '+%H:%M:%S') local, sys $(date -u -d "@$sys" '+%H:%M:%S') UTC"
else
  result local-timescale FAIL "rc=$rc moved=$moved rtc-sys=$((rtc - sys)) stderr=$(tr -d "$CR" <err)"
fi

# --- an RTC that keeps UTC (no /etc/adjtime, or one saying UTC): the hour
# step is refused before any request, and neither clock moves --------------
refusals=""
for adjtime in absent UTC; do
  [ "$adjtime" = UTC ] && printf '0.0 0 0.0\n0\nUTC\n' >/etc/adjtime
  set_clocks "2026-10-25 01:30:00"
  before=$(rtc_epoch); sys_before=$(sys_epoch)
  skewadj -h 2>err; rc=$?
  rtc=$(rtc_epoch); sys=$(sys_epoch)
  rm -f /etc/adjtime
  if [ $rc = 1 ] && expect_stderr err "The RTC keeps UTC, which daylight saving time does not change: nothing was changed." &&
     within 0 $((rtc - before)) 2 && within 0 $((sys - sys_before)) 2; then
    refusals="$refusals $adjtime:ok"
  else
    refusals="$refusals $adjtime:rc=$rc,rtc+$((rtc - before)),sys+$((sys - sys_before)),$(tr -d "$CR" <err)"
  fi
done
case $refusals in
  " absent:ok UTC:ok") result hour-on-utc PASS "refused with /etc/adjtime absent and saying UTC" ;;
  *) result hour-on-utc FAIL "$refusals" ;;
esac

# --- a manual correction, then an automatic run with the learned factor ----
# The clock loses 15 s a day: after a day it reads 15 s short and is set
# right by hand; a day later the automatic run owes what the factor says.
set_clocks "2026-04-01 06:00:00"
skewadj -f drift.inf -i 2>err; rc=$?
base=$(line_epoch drift.inf 5)
set_clocks "$(date -u -d "@$((base + 86400 - 15))" '+%Y-%m-%d %H:%M:%S')"
before=$(rtc_epoch)
skewadj -f drift.inf 15 2>>err; rc_manual=$?
rtc=$(rtc_epoch); sys=$(sys_epoch)
moved=$((rtc - before - 15))
factor=$(line_text drift.inf 1)
factor_ok=$(awk -v f="$factor" 'BEGIN { r = f * 86400 / 15; print (r > 0.999 && r < 1.0) ? 1 : 0 }')
if [ $rc = 0 ] && [ $rc_manual = 0 ] && [ ! -s err ] && within 0 $moved $run_s && within -2 $((sys - rtc)) 2 &&
   [ "$factor_ok" = 1 ] && [ "$(line_text drift.inf 3)" = "            15.00000" ] &&
   [ "$(line_epoch drift.inf 4)" = "$base" ] && [ "$(line_epoch drift.inf 5)" = "$base" ]; then
  result manual-step PASS "factor $factor"
else
  result manual-step FAIL "rc=$rc/$rc_manual moved=$moved sys-rtc=$((sys - rtc)) file: $(tr -d "$CR" <drift.inf | tr '\n' '|') stderr=$(tr -d "$CR" <err)"
fi

set_clocks "$(date -u -d "@$((rtc + 86400 - 15))" '+%Y-%m-%d %H:%M:%S')"
before=$(rtc_epoch)
skewadj -f drift.inf 2>err; rc=$?
rtc=$(rtc_epoch); sys=$(sys_epoch)
# owed: the factor times the seconds since the last automatic adjustment
owed=$(awk -v f="$factor" -v e="$((before + 1 - base))" 'BEGIN { printf "%.0f", f * e }')
moved=$((rtc - before - owed))
total=$(line_text drift.inf 3)
total_ok=$(awk -v t="$total" -v o="$owed" 'BEGIN { d = t - 15 - o; print (d >= -1 && d <= 1) ? 1 : 0 }')
residue_ok=$(awk -v r="$(line_text drift.inf 2)" 'BEGIN { print (r >= -0.5 && r <= 0.5) ? 1 : 0 }')
last=$(line_epoch drift.inf 4)
if [ $rc = 0 ] && [ ! -s err ] && within -1 $moved 5 && within -2 $((sys - rtc)) 2 && [ "$total_ok" = 1 ] &&
   [ "$residue_ok" = 1 ] && within $((rtc - 3)) "$last" "$rtc" && [ "$(line_epoch drift.inf 5)" = "$base" ]; then
  result automatic-run PASS "stepped about $owed s, total $total"
else
  result automatic-run FAIL "rc=$rc owed=$owed moved=$moved sys-rtc=$((sys - rtc)) file: $(tr -d "$CR" <drift.inf | tr '\n' '|') stderr=$(tr -d "$CR" <err)"
fi

# --- without the right to set the time: refused, nothing moves or is kept --
if [ -x /usr/bin/setpriv ]; then
  cp drift.inf kept.inf
  before=$(rtc_epoch)
  /usr/bin/setpriv --bounding-set -sys_time skewadj -f drift.inf 10 2>err; rc=$?
  after=$(rtc_epoch)
  if [ $rc = 4 ] && expect_stderr err "Cannot set real-time clock /dev/rtc0: Permission denied (EACCES)." &&
     cmp -s drift.inf kept.inf && within 0 $((after - before)) 3; then
    result no-sys-time PASS
  else
    result no-sys-time FAIL "rc=$rc moved=$((after - before)) stderr=$(tr -d "$CR" <err)"
  fi
else
  result no-sys-time SKIP "setpriv was not copied into the guest"
fi

# --- a running system's clock slewed, not stepped back (SKEWADJ_HOST_SLEW=1,
# as the shipped service runs): CLOCK_REALTIME, read every 0.1 ms through the
# run, never goes back, and the kernel holds the offset to slew; without the
# setting, the same correction steps the system clock back. The system clock
# stands ahead of the RTC by the fraction of a second the setting of the RTC
# from it left, so it goes back by less than the second ------------------
for mode in slew step; do
  set_clocks "2026-04-01 06:00:00"
  rm -f back.inf
  skewadj -f back.inf -i 2>err_install
  set_clocks "2026-04-02 06:00:00"   # a day on: a second back is 11.6 ppm
  sleep 0.5
  rtcprobe watch 5 >watch.txt &
  watcher=$!
  sleep 0.3
  before=$(rtc_epoch)
  if [ $mode = slew ]; then
    SKEWADJ_HOST_SLEW=1 skewadj -f back.inf -1 2>err; rc=$?
  else
    skewadj -f back.inf -1 2>err; rc=$?
  fi
  left=$(rtcprobe slew | sed -n 's/.*remaining_ms=//p')
  after=$(rtc_epoch)
  wait $watcher
  rtcprobe slew cancel >/dev/null
  back=$(sed -n 's/.*back_ms=\([^ ]*\).*/\1/p' watch.txt)
  if [ $mode = slew ]; then
    verdict=$(awk -v b="${back:-9999}" -v l="${left:-0}" 'BEGIN { print (b == 0 && l < -100 && l > -1100) ? "yes" : "no" }')
    name=slew-back
  else
    verdict=$(awk -v b="${back:-0}" -v l="${left:-9999}" 'BEGIN { print (b > 100 && b < 1100 && l == 0) ? "yes" : "no" }')
    name=step-back
  fi
  moved=$((after - before + 1))
  if [ $rc = 0 ] && [ ! -s err ] && [ "$verdict" = yes ] && within 0 $moved $run_s; then
    result $name PASS "the clock went back ${back} ms at most; ${left} ms left to slew"
  else
    result $name FAIL "rc=$rc moved=$moved back ${back:-?} ms, left ${left:-?} ms, stderr=$(tr -d "$CR" <err err_install)"
  fi
done

# --- the phase of the RTC after a step: it runs on from the time given -----
set_clocks "2026-05-05 10:00:00"
sleep 1
phase_before=$(tick_phase)
skewadj -f phase.inf -i 2>err && skewadj -f phase.inf 7 2>>err; rc=$?
phase_after=$(tick_phase)
error=$(awk -v a="$phase_after" -v b="$phase_before" 'BEGIN { d = a - b; while (d >= 500) d -= 1000; while (d < -500) d += 1000; printf "%.1f", d }')
if [ $rc = 0 ] && awk -v e="$error" -v bound="$phase_ms" 'BEGIN { exit !(e > -bound && e < bound) }'; then
  result rtc-phase PASS "phase moved by $error ms"
else
  result rtc-phase FAIL "rc=$rc phase moved by $error ms stderr=$(tr -d "$CR" <err)"
fi

# The same step without the rights to a real-time priority and to locked
# memory: the setting is made as an ordinary process, on time all the same.
if [ -x /usr/bin/setpriv ]; then
  set_clocks "2026-05-05 11:00:00"
  sleep 1
  phase_before=$(tick_phase)
  /usr/bin/setpriv --bounding-set -sys_nice,-ipc_lock sh -c 'ulimit -l 0; ulimit -r 0; skewadj -f phase.inf 7' 2>err; rc=$?
  phase_after=$(tick_phase)
  error=$(awk -v a="$phase_after" -v b="$phase_before" 'BEGIN { d = a - b; while (d >= 500) d -= 1000; while (d < -500) d += 1000; printf "%.1f", d }')
  if [ $rc = 0 ] && expect_stderr err "$(setting_line +7)" && awk -v e="$error" -v bound="$phase_ms" 'BEGIN { exit !(e > -bound && e < bound) }'; then
    result rtc-phase-ordinary PASS "phase moved by $error ms"
  else
    result rtc-phase-ordinary FAIL "rc=$rc phase moved by $error ms stderr=$(tr -d "$CR" <err)"
  fi
else
  result rtc-phase-ordinary SKIP "setpriv was not copied into the guest"
fi

# --- the chip learned from the boundary after each setting, borne out: the
# PC's, waited for by its interrupt, or the one the host names
# (skewadj_chip=KIND), however its ticks are waited for --------------------
chip_kind=$(sed -n 's/.*skewadj_chip=\([a-z]*\).*/\1/p' /proc/cmdline)
chip_kind=${chip_kind:-pc}
chip_wait=interrupt
[ "$chip_kind" = pc ] || chip_wait='[a-z]*'
SKEWADJ_HOST_TRACE=chip.trace skewadj -f phase.inf 3 2>err; rc=$?
learned=$(grep '^/dev/rtc0 ' phase.rtc)
if [ $rc = 0 ] && [ "$(sed -n 1p phase.rtc)" = "skewadj-rtc 1" ] &&
   echo "$learned" | grep -q "^/dev/rtc0 $chip_kind [3-9][0-9]* [0-9-]* $chip_wait\$" &&
   grep -q " chip=$chip_kind verdict=confirmed error_ns=" chip.trace; then
  result chip-learned PASS "$learned, $(sed 's/.* chip=/chip=/' chip.trace | tr '\n' ' ')"
else
  result chip-learned FAIL "rc=$rc $(tr '\n' ' ' <phase.rtc) trace $(tr '\n' ' ' <chip.trace)"
fi

# --- skewadj-status on the host: the RTC's offset and the kernel's NTP word --
# The system clock is put about 5 s ahead of the RTC; the offset reported
# must be what the measuring aid sees at the RTC's update interrupt.
set_clocks "2026-05-06 10:00:00"
skewadj -f status.inf -i 2>err; rc=$?
date -u -s "@$(($(sys_epoch) + 5))" >/dev/null
cp status.inf status.kept
skewadj-status -f status.inf >status.txt 2>err_status; rc_status=$?
probe=$(system_minus_rtc)
reported=$(sed -n 's/^rtc offset: *\([-+0-9.]*\) s (the RTC behind the system clock)$/\1/p' status.txt)
# within 50 ms, or the bound the host names (skewadj_status_ms=N) for an RTC
# whose update interrupt, which the report waits for, comes late
status_ms=$(sed -n 's/.*skewadj_status_ms=\([0-9]*\).*/\1/p' /proc/cmdline)
status_s=$(awk -v ms="${status_ms:-50}" 'BEGIN { print ms / 1000 }')
agree=$(awk -v r="$reported" -v p="$probe" -v b="$status_s" 'BEGIN { d = r + p / 1000; print (r != "" && d > -b && d < b) ? 1 : 0 }')
# Without the right to set the time: the report only reads.
without_sys_time=
[ -x /usr/bin/setpriv ] && without_sys_time="/usr/bin/setpriv --bounding-set -sys_time"
$without_sys_time skewadj-status -f status.inf --prometheus >status.prom 2>>err_status || rc_status=$?
metric=$(sed -n 's/^skewadj_rtc_offset_seconds \(-[0-9.]*\)$/\1/p' status.prom)
agree=$(awk -v a="$agree" -v r="$reported" -v m="$metric" -v b="$status_s" 'BEGIN { d = r - m; print (a == 1 && m != "" && d > -b && d < b) ? 1 : 0 }')
if [ $rc = 0 ] && [ $rc_status = 0 ] && [ ! -s err_status ] && [ "$agree" = 1 ] &&
   grep -qx 'ntp: *not synchronised' status.txt && ! grep -q '^warning' status.txt &&
   within -6 "${reported%.*}" -3 && cmp -s status.inf status.kept; then
  result status-host PASS "rtc offset $reported s, metric $metric s, the aid $probe ms"
else
  result status-host FAIL "rc=$rc/$rc_status reported=$reported metric=$metric probe=$probe status: $(tr '\n' '|' <status.txt) stderr=$(cat err_status)"
fi

# --- NTP: an adjustment warns while the kernel counts the clock synchronised --
warning="Warning: the system clock is synchronised by NTP; stop the time daemon, or stepping the clocks here will fight it."
set_clocks "2026-05-07 10:00:00"
skewadj -f ntp.inf -i 2>err_install
synced=$(rtcprobe ntp on)
skewadj -f ntp.inf 2>err_auto; rc_auto=$?
skewadj -f ntp.inf -r 2>err_reset; rc_reset=$?
skewadj-status -f ntp.inf >ntp.txt 2>err_status; rc_status=$?
skewadj -f ntp.inf 3 2>err_manual; rc_manual=$?
# Setting the system clock makes the kernel count it unsynchronised.
after_step=$(rtcprobe ntp)
rtcprobe ntp on >/dev/null
skewadj -f ntp.inf 2>err_again
unsynced=$(rtcprobe ntp off)
skewadj -f ntp.inf 2>err_off; rc_off=$?
skewadj -f ntp.inf -2 2>>err_off; rc_off_manual=$?
if [ "$synced" = synchronised ] && [ "$unsynced" = unsynchronised ] && [ $rc_auto = 0 ] && [ $rc_manual = 0 ] &&
   [ $rc_reset = 0 ] && [ $rc_status = 0 ] && [ $rc_off = 0 ] && [ $rc_off_manual = 0 ] &&
   expect_stderr err_auto "$warning" && expect_stderr err_manual "$warning
$(setting_line +3)" && expect_stderr err_again "$warning" &&
   [ ! -s err_install ] && [ ! -s err_reset ] && [ ! -s err_status ] && expect_stderr err_off "$(setting_line -2)" &&
   grep -qx 'ntp: *synchronised' ntp.txt && grep -qx "warning: *${warning#Warning: }" ntp.txt &&
   [ "$after_step" = unsynchronised ]; then
  result ntp-warning PASS "after a step the kernel says: $after_step"
else
  result ntp-warning FAIL "kernel $synced/$after_step/$unsynced rc=$rc_auto/$rc_reset/$rc_status/$rc_manual/$rc_off/$rc_off_manual auto=$(tr -d "$CR" <err_auto) manual=$(tr -d "$CR" <err_manual) off=$(tr -d "$CR" <err_off) status: $(tr '\n' '|' <ntp.txt)"
fi
rtcprobe ntp off >/dev/null

# --- the Debian package's programs, where the host unpacked the package into
# the guest's root beside the Debian libraries it depends on: each runs from
# its installed path, on a simulated PC and on this guest's RTC ----------------
if [ -x /usr/sbin/skewadj ]; then
  code=0
  /usr/sbin/skewadj '-?' 2>usage.txt || code=$?
  /usr/bin/skewadj-sim new pc --at "2027-01-04 08:00:00" --drift 23 >/dev/null 2>sim.err; rc_sim=$?
  SKEWADJ_MACHINE=sim:pc /usr/sbin/skewadj -f sim.inf -i 2>>sim.err; rc_sim_install=$?
  set_clocks "2026-05-08 10:00:00"
  /usr/sbin/skewadj -f package.inf -i 2>err; rc_install=$?
  before=$(rtc_epoch)
  /usr/sbin/skewadj -f package.inf 3 2>>err; rc_step=$?
  after=$(rtc_epoch)
  /usr/bin/skewadj-status -f package.inf >package.txt 2>>err; rc_status=$?
  moved=$((after - before - 3))
  if [ $code = 1 ] && [ "$(wc -l <usage.txt)" = 12 ] && [ $rc_sim = 0 ] && [ $rc_sim_install = 0 ] &&
     [ $rc_install = 0 ] && [ $rc_step = 0 ] && [ $rc_status = 0 ] && within 0 $moved $run_s &&
     expect_stderr err "$(setting_line +3)" && grep -q '^rtc offset:' package.txt; then
    result installed-package PASS "usage, a simulated PC, a step of 3 s and the report from /usr/sbin and /usr/bin"
  else
    result installed-package FAIL "usage=$code sim=$rc_sim/$rc_sim_install rc=$rc_install/$rc_step/$rc_status moved=$moved stderr=$(cat sim.err err | tr -d "$CR")"
  fi
fi

echo "SCENARIOS-DONE"
