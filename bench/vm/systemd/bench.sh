#!/bin/sh
# The benchmark's service rows, in the systemd guest, run by
# bench-service.service. Prints BENCH lines as bench/vm/guest_bench.sh does:
# where the RTC's second boundary lands after a setting made through
# `systemctl start skewadj.service` in its sandbox, and after the same
# command run as root from this service, which may take real-time priority,
# taken in turn in the same boot: a manual step of 5 s (a drop-in's
# ExecStart) and the unit's own automatic run, each quiet, beside a busy loop
# in the unit's own cgroup (a drop-in's ExecStartPre leaves it running there
# until the unit stops; root's runs beside one in this service's cgroup) and
# beside one in another service (bench-spinner.service), SETS settings of
# each (skewadj_sets= on the kernel's command line).
# Runs only inside the guest: its root holds /guest/in-systemd-bench and its
# kernel command line names the mode.
if [ ! -e /guest/in-systemd-bench ] || ! grep -q 'skewadj_service_bench=1' /proc/cmdline; then
  echo "$0: runs only inside the skewadj systemd benchmark guest" >&2
  exit 99
fi
export TZ=UTC0 SYSTEMD_PAGER=cat
SETS=$(sed -n 's/.*skewadj_sets=\([0-9]*\).*/\1/p' /proc/cmdline)
SETS=${SETS:-10}
INF=/var/lib/skewadj/skewadj.inf
TRACE=/var/lib/skewadj/setting.trace
DROPINS=/run/systemd/system/skewadj.service.d
mkdir -p "$DROPINS"
set_clocks() { date -u -s "$1" >/dev/null && hwclock -w -u; }

# A factor of 30 s a day and the last run an hour before the RTC's time: the
# automatic run owes 1.25 s and steps the RTC by a second; the shipped
# service's SKEWADJ_HOST_SLEW=1 then slews the system clock by as much (root's
# automatic runs are given it too). The journal starts afresh each time, so
# that a hundred hand corrections do not pile up in it: the service's
# skewadj-status reads them all.
calibration() {
  rm -f /var/lib/skewadj/skewadj.jnl
  printf '%s\r\n' '   0.000347222222222' '      0.000000000000' '            0.000000' \
    '05/05/2026, 09:00:00' '05/01/2026, 09:00:00' >"$INF"
}

# The boundary by rtcprobe edge, as "raw monotonic realtime uncertainty
# delay": the error is the boundary's shift against CLOCK_MONOTONIC_RAW, which
# the service's slew of the system clock does not move, as a step of whole
# seconds must leave it where it was.
boundary() {
  rtcprobe edge 1 | awk '
    { for (i = 2; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] } }
    $1 == "interrupt" { delay = f["delay"] }
    $1 == "edge" { edge = f["raw"] " " f["monotonic"] " " f["realtime"] " " f["uncertainty"] }
    END { if (edge != "") print edge, delay }'
}

row() {
  echo "$1 $2" | awk -v record="$3" -v refused="$4" '
    function wrap(ms) { while (ms >= 500) ms -= 1000; while (ms < -500) ms += 1000; return ms }
    {
      printf "error_ms=%.2f monotonic_shift_ms=%.2f system_at_boundary_ms=%.2f interrupt_delay_ms=%.2f uncertainty_ms=%.3f",
        wrap($6 - $1), wrap($7 - $2), wrap($8), $10, $9
      n = split(record, pairs, " ")
      for (i = 1; i <= n; i++) { split(pairs[i], kv, "="); f[kv[1]] = kv[2] }
      printf " rt=%d locked=%d refused=%d", f["raised"], f["locked"], refused
    }'
}

# The unit's drop-ins for a row: the manual step, the busy loop in its cgroup.
unit_for() {
  kind=$1 load=$2
  rm -f "$DROPINS"/*.conf
  if [ "$kind" = step ]; then
    printf '[Service]\nExecStart=\nExecStart=/usr/sbin/skewadj -f %s 5\n' "$INF" >"$DROPINS/step.conf"
  fi
  if [ "$load" = own ]; then
    printf "[Service]\nExecStartPre=/bin/sh -c 'while :; do :; done & '\n" >"$DROPINS/busy.conf"
  fi
  systemctl daemon-reload
}

measure() {
  who=$1 kind=$2 load=$3
  set_clocks "2026-05-05 10:00:00"
  # an hourly run finds the system clock on the RTC's second: a step by root
  # puts it there, and the slew is then the second the RTC was stepped by
  if [ "$kind" = automatic ]; then
    calibration
    skewadj -f "$INF" 1 >/dev/null 2>&1
  fi
  calibration
  before=$(boundary)
  rm -f "$TRACE"
  if [ "$who" = service ]; then
    systemctl start skewadj.service
    outcome="$(systemctl show -p Result --value skewadj.service)"
  else
    spinner=
    if [ "$load" = own ]; then
      sh -c 'while :; do :; done' &
      spinner=$!
    fi
    if [ "$kind" = step ]; then
      SKEWADJ_HOST_TRACE=$TRACE skewadj -f "$INF" 5 >/dev/null 2>&1
    else
      SKEWADJ_HOST_SLEW=1 SKEWADJ_HOST_TRACE=$TRACE skewadj -f "$INF" >/dev/null 2>&1
    fi
    status=$?
    if [ -n "$spinner" ]; then
      kill "$spinner"
      wait "$spinner" 2>/dev/null
    fi
    outcome=$([ $status = 0 ] && echo success || echo "exit-$status")
  fi
  rtcprobe slew cancel >/dev/null
  after=$(boundary)
  record=$(grep '^setting ' "$TRACE" 2>/dev/null | tail -n 1)
  refused=$(grep -c '^priority refused' "$TRACE" 2>/dev/null)
  if [ "$outcome" != success ] || [ -z "$record" ] || [ "$(echo "$before" | wc -w)" != 5 ] ||
     [ "$(echo "$after" | wc -w)" != 5 ]; then
    echo "BENCH phase-unmeasured $who-$kind load=$load outcome=$outcome setting=${record:+yes} before=$(echo "$before" | tr ' ' ,) after=$(echo "$after" | tr ' ' ,)"
    return
  fi
  echo "BENCH phase $who-$kind load=$load $(row "$before" "$after" "${record#setting }" "${refused:-0}")"
}

echo "BENCH-INFO $(uname -r), systemd $(systemctl --version | sed -n '1s/^systemd \([0-9]*\).*/\1/p'), cgroup controllers of the services: $(cat /sys/fs/cgroup/system.slice/cgroup.controllers 2>/dev/null)"
systemctl set-environment "SKEWADJ_HOST_TRACE=$TRACE"
for kind in step automatic; do
  for load in quiet own other; do
    unit_for "$kind" "$load"
    [ "$load" = other ] && systemctl start bench-spinner.service
    for round in $(seq "$SETS"); do
      for who in root service; do
        measure "$who" "$kind" "$load"
        [ "$who" = service ] && [ "$round" = 1 ] && [ "$load" = quiet ] &&
          echo "BENCH-INFO $kind through the service: $(grep '^priority' "$TRACE" | head -n 1)"
      done
    done
    [ "$load" = other ] && systemctl stop bench-spinner.service
  done
done
# What the unit would need for the priority, one step each: RLIMIT_RTPRIO
# alone, and with RestrictRealtime= off and sched_setscheduler let through.
grant() {
  printf '[Service]\nExecStart=\nExecStart=/usr/sbin/skewadj -f %s 5\nLimitRTPRIO=10\n%b' "$INF" "$1" >"$DROPINS/step.conf"
  systemctl daemon-reload
  set_clocks "2026-05-05 10:00:00"
  calibration
  rm -f "$TRACE"
  systemctl start skewadj.service
  echo "BENCH-INFO the service with LimitRTPRIO=10$2: $(grep '^priority' "$TRACE" | head -n 1)$(sed -n 's/^setting .*\( raised=[01]\).*/\1/p' "$TRACE" | head -n 1)"
}
rm -f "$DROPINS"/*.conf
grant '' ''
grant 'RestrictRealtime=no\nSystemCallFilter=sched_setscheduler\n' ', RestrictRealtime=no, SystemCallFilter=sched_setscheduler'
echo "BENCH-DONE"
sync
echo o >/proc/sysrq-trigger
