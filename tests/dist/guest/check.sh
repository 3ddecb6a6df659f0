#!/bin/sh
# What skewadj.service did at the boots of the systemd test guest, in lines
# "RESULT name PASS|FAIL detail". At the first boot (skewadj_boot=1) the
# service's checks; then two rates adopted, as an adoption leaves them, and
# a clean shutdown, which skewadj-shutdown.service records. At the second
# (skewadj_boot=2), started with the RTC moved on as over a time off, the
# run that corrected it. Runs only there.
if [ ! -e /guest/in-systemd-guest ] || ! grep -q 'skewadj_systemd_guest=1' /proc/cmdline; then
  echo "$0: runs only inside the skewadj systemd test guest" >&2
  exit 99
fi
export SYSTEMD_PAGER=cat TERM=dumb
CR=$(printf '\r')
INF=/var/lib/skewadj/skewadj.inf
result() { echo "RESULT $1 $2 ${3:-}"; }
rtc_epoch() {
  date -u -D '%a %b %e %H:%M:%S %Y' -d "$(hwclock -r -u | sed 's/  *[-0-9.]* seconds$//')" +%s
}
property() { systemctl show --no-pager -p "$2" --value "$1"; }
argument() { sed -n "s/.*$1=\\([^ ]*\\).*/\\1/p" /proc/cmdline; }
boot=$(argument skewadj_boot)
JNL=/var/lib/skewadj/skewadj.jnl
echo "BOOT-ID $(cat /proc/sys/kernel/random/boot_id)"

# The second boot: the service's run at it corrected the time off, and the
# RTC moved by the step it journaled (the firmware's start, before the
# kernel's uptime, runs on the RTC too: a few seconds).
if [ "$boot" = 2 ]; then
  base=$(argument skewadj_rtc_base)
  moved=$(($(rtc_epoch) - base - $(cut -d. -f1 /proc/uptime)))
  step=$(grep '^auto ' "$JNL" | tail -n 1 | cut -d ' ' -f 4)
  outcome="$(property skewadj.service Result) $(property skewadj.service ExecMainStatus)"
  shutdown_unit=$(systemctl is-active skewadj-shutdown.service)
  if [ "$outcome" = "success 0" ] && [ "$shutdown_unit" = active ] && [ -n "$step" ] &&
     [ $((moved - step)) -ge -1 ] && [ $((moved - step)) -le 15 ]; then
    result off-run PASS "step=$step moved=$moved"
  else
    result off-run FAIL "outcome=$outcome shutdown unit $shutdown_unit step=$step moved=$moved"
    journalctl -b -o cat --no-pager -u skewadj.service
  fi
  echo "GUEST-DONE"
  sync
  echo o >/proc/sysrq-trigger
  exit 0
fi

# The information file was made 100000 s before the RTC's start with a factor
# of 1 ms a second: the boot's run owes 100 s and a fraction. The RTC ran
# before the kernel did, while the firmware started, so without the step it
# would be ahead of the uptime by that start alone (well under 30 s). After
# the step the system clock holds the RTC's date and time, whatever date
# systemd gave it at boot.
base=$(sed -n 's/.*skewadj_rtc_base=\([0-9]*\).*/\1/p' /proc/cmdline)
rtc=$(rtc_epoch)
sys=$(date -u +%s)
uptime=$(cut -d. -f1 /proc/uptime)
moved=$((rtc - base - uptime))
total=$(sed -n '3p' "$INF" | tr -d "$CR ")
outcome="$(property skewadj.service Result) $(property skewadj.service ExecMainStatus)"
if [ "$outcome" = "success 0" ] && [ "$total" = 100.0000 ] && [ "$moved" -ge 99 ] && [ "$moved" -le 130 ] &&
   [ $((sys - rtc)) -ge -1 ] && [ $((sys - rtc)) -le 1 ]; then
  result boot-run PASS "moved=$moved sys-rtc=$((sys - rtc))"
else
  result boot-run FAIL "outcome=$outcome total=$total moved=$moved sys-rtc=$((sys - rtc))"
  tr -d "$CR" <"$INF"
  journalctl -b -o cat --no-pager -u skewadj.service
fi

# systemd moved the system clock to its epoch, a month and a day after the
# RTC: the run said so, and its lines are text in the journal, with no
# carriage return to make them binary.
epoch=$(stat -c %Y /usr/lib/clock-epoch)
warning="Warning: the RTC says $(date -u -d "@$base" +%m/%d/%Y) and the system clock $(date -u -d "@$epoch" +%m/%d/%Y); set the wrong one right and start a new calibration (see skewadj(8))."
# The service's stream reaches journald on its own time: a few seconds are given.
journal=/tmp/journal.txt
for _ in 1 2 3 4 5; do
  journalctl -b -o cat --no-pager -u skewadj.service >"$journal" 2>&1
  grep -q '^Warning' "$journal" && break
  sleep 1
done
if grep -qxF "$warning" "$journal" && ! grep -q 'blob data' "$journal" && ! grep -q "$CR" "$journal"; then
  result journal-text PASS
else
  result journal-text FAIL "expected: $warning; the journal: $(tr "$CR" '^' <"$journal" | tr '\n' '|')"
fi

# The service says what its run did, in one line of the journal, from
# inside its sandbox (with skewadj-status built): the boot's run stepped both
# clocks, far beyond a slew.
if grep -q 'skewadj_prometheus=1' /proc/cmdline; then
  for _ in 1 2 3 4 5; do
    grep -q '^skewadj: ' "$journal" && break
    sleep 1
    journalctl -b -o cat --no-pager -u skewadj.service >"$journal" 2>&1
  done
  said=$(grep '^skewadj: ' "$journal")
  case $said in
    "skewadj: stepped the clocks by +100 s; "*" s carried to the next run; the RTC loses 86.4 s a day (-1000.0 ppm).") told=yes ;;
    *) told=no ;;
  esac
  if [ "$told" = yes ] && [ "$(grep -c '^skewadj: ' "$journal")" = 1 ]; then
    result journal-line PASS "$said"
  else
    result journal-line FAIL "the journal: $(tr '\n' '|' <"$journal")"
  fi
fi

# The drop-in's report, written from inside the sandbox after the run.
if grep -q 'skewadj_prometheus=1' /proc/cmdline; then
  metrics=/var/lib/prometheus/node-exporter/skewadj.prom
  if grep -q '^skewadj_' "$metrics" 2>/dev/null; then
    result prometheus PASS
  else
    result prometheus FAIL "$(ls -la "$(dirname "$metrics")" 2>&1 | tr '\n' ' ')"
    journalctl -b -o cat --no-pager -u skewadj.service
  fi
fi

# The sandbox refuses the setting its real-time priority (no CAP_SYS_NICE,
# RestrictRealtime= and the system call filter) and the boot's run went on
# without, its memory locked; the setting's trace, asked for on the kernel's
# command line, says why before each setting. A root shell is granted it,
# and its trace has no such line.
trace=/var/lib/skewadj/setting.trace
refused='priority refused: EPERM (no CAP_SYS_NICE, RLIMIT_RTPRIO 0, a seccomp filter)'
settings=$(grep -c '^setting ' "$trace" 2>/dev/null)
if [ "${settings:-0}" -ge 1 ] && [ "$(grep -cxF "$refused" "$trace")" = "$settings" ] &&
   [ "$(grep -cE '^setting .* raised=0 locked=1( |$)' "$trace")" = "$settings" ] &&
   [ "$(grep -v '^setting ' "$trace" | grep -cvxF "$refused")" = 0 ]; then
  root_trace=/tmp/root.trace
  SKEWADJ_HOST_TRACE=$root_trace skewadj -f "$INF" 5
  if grep -qE '^setting .* raised=1 locked=1( |$)' "$root_trace" && ! grep -q '^priority' "$root_trace"; then
    result priority PASS "$(head -n 1 "$trace")"
  else
    result priority FAIL "a root shell's trace: $(tr '\n' '|' <"$root_trace" 2>&1)"
  fi
else
  result priority FAIL "the service's trace: $(tr '\n' '|' <"$trace" 2>&1)"
fi

# Without an information file the service does nothing, and makes none.
rm -f "$INF"
systemctl start skewadj.service
condition=$(property skewadj.service ConditionResult)
if [ "$condition" = no ] && [ ! -e "$INF" ]; then
  result no-file PASS
else
  result no-file FAIL "condition=$condition file=$(ls "$INF" 2>&1)"
fi

# The boot's run started the unit that records the shutdown.
active=$(systemctl is-active skewadj-shutdown.service)
if [ "$active" = active ]; then
  result shutdown-unit PASS
else
  result shutdown-unit FAIL "skewadj-shutdown.service $active"
fi

# Rates adopted as skewadj-status --apply-rate leaves them: the file's
# factor, residue and total 0, both times the RTC's reading now; a rate
# line with that record, the journal's totals, this boot's id and uptime,
# and DIFFERENCE SHARE ("- -": one rate). The host names them.
factor=$(argument skewadj_factor)
rates=$(argument skewadj_rates | tr , ' ')
rtc=$(rtc_epoch)
made=$(date -u -d "@$rtc" '+%m/%d/%Y, %H:%M:%S')
printf '%20.15f\r\n%20.12f\r\n%20.6f\r\n%s\r\n%s\r\n' "$factor" 0 0 "$made" "$made" >"$INF"
# shellcheck disable=SC2046
set -- $(tail -n 1 "$JNL" | tr -d "$CR")
uptime_ms=$(awk '{ printf "%d", $1 * 1000 }' /proc/uptime)
printf 'rate %s.000 +0 %.13g 0 0 %s %s %s %s 0 - %s\r\n' "$(date -u -d "@$rtc" '+%Y-%m-%d %H:%M:%S')" "$factor" \
  "$8" "$9" "$(cat /proc/sys/kernel/random/boot_id)" "$uptime_ms" "$rates" >>"$JNL"
sync
echo "GUEST-DONE"
# A clean shutdown, as a user's: the unit's stop writes the line.
systemctl --no-block poweroff
