# The benchmark in the guest, run by its /init: CPU and wall time of an
# automatic run and of +h, waiting for the tick through the update interrupt
# and by polling, and the RTC's phase
# error after a step with and without the half-second rule. Prints BENCH lines.
# Runs only inside the test guest: its /init sets the marker, its kernel
# command line names the mode and its root holds /guest/in-guest.
if [ "${SKEWADJ_VM_GUEST:-}" != 1 ] || [ ! -e /guest/in-guest ] || ! grep -q 'skewadj_vm=' /proc/cmdline; then
  echo "$0: runs only inside the skewadj test guest" >&2
  exit 99
fi
. /guest/guest_lib.sh || exit 99

CR=$(printf '\r')
ROUNDS=${ROUNDS:-3}

set_clocks() { date -u -s "$1" >/dev/null && hwclock -w -u; }

tick_phase() {
  rtcprobe phase 3 | awk -F'[= ]' 'NR == 1 { first = $3; real = $5 }
    { d = $3 - first; if (d > 500) d -= 1000; if (d < -500) d += 1000; sum += d }
    END { printf "%.3f %.3f", first + sum / NR, real }'
}

work=$(mktemp -d)
cd "$work" || exit 1

# a learned factor: the clock lost 30 s in a day and was set right by hand
set_clocks "2026-04-01 06:00:00"
skewadj -f bench.inf -i
set_clocks "2026-04-02 05:59:30"
skewadj -f bench.inf 30
echo "BENCH-INFO factor $(sed -n 1p bench.inf | tr -d "$CR ")"

# what starting a static program costs, without any clock request
for round in $(seq "$ROUNDS"); do
  echo "BENCH start-up busybox-true $(RTCPROBE_QUIET=1 rtcprobe run /bin/true)"
  echo "BENCH start-up usage-text $(RTCPROBE_QUIET=1 rtcprobe run skewadj -?)"
done

for wait in interrupt poll; do
  if [ $wait = poll ]; then export SKEWADJ_HOST_POLL=1; else unset SKEWADJ_HOST_POLL; fi
  for round in $(seq "$ROUNDS"); do
    echo "BENCH automatic wait=$wait $(rtcprobe run skewadj -f bench.inf)"
    echo "BENCH hour wait=$wait $(rtcprobe run skewadj +h)"
  done
  echo "busybox time, automatic run, wait=$wait:"
  time skewadj -f bench.inf
done
unset SKEWADJ_HOST_POLL

# The RTC's phase against the guest's monotonic clock, before and after a
# manual step of 5 s; the step is whole seconds, so a right setting keeps it.
# The system clock's fraction at the RTC's tick shows where it landed.
for rule in on off; do
  if [ $rule = off ]; then export SKEWADJ_HOST_SET_AT_TICK=1; else unset SKEWADJ_HOST_SET_AT_TICK; fi
  for round in $(seq "$ROUNDS"); do
    set_clocks "2026-05-05 10:00:00"
    sleep 1
    before=$(tick_phase)
    skewadj -f bench.inf 5 2>/dev/null
    after=$(tick_phase)
    echo "BENCH phase rule=$rule $(awk -v b="${before% *}" -v a="${after% *}" -v r="${after#* }" 'BEGIN {
      d = a - b; while (d >= 500) d -= 1000; while (d < -500) d += 1000
      s = r; if (s >= 500) s -= 1000
      printf "rtc_error_ms=%.1f system_at_rtc_tick_ms=%.1f", d, s }')"
  done
done
unset SKEWADJ_HOST_SET_AT_TICK

# Where the system clock lands against the RTC after an hour's step, within
# a day and across midnight forward and back (the date work comes between the
# RTC's setting and the system clock's).
for row in "2026-07-10 12:00:00|+h" "2026-01-31 23:30:00|+h" "2026-02-01 00:30:00|-h"; do
  start=${row%|*}; operation=${row#*|}
  for round in $(seq "$ROUNDS"); do
    set_clocks "$start"
    sleep 1
    skewadj "$operation"
    echo "BENCH system-minus-rtc from=$(echo "$start" | tr ' ' T)$operation $(rtcprobe phase 1 | sed 's/.*system_minus_rtc=/ms=/')"
  done
done
echo "BENCH-DONE"
