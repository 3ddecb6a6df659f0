# The benchmark in the guest, run by its /init. Prints BENCH lines:
# - cost: CPU and wall time of skewadj's automatic run (also with the setting
#   made as an ordinary process, and waiting by polling), +h and -?, of the
#   Linux RTC tools beside it (util-linux hwclock --show, --hctosys,
#   --systohc; busybox hwclock -r, -s, -w) and of a static true, ROUNDS times
#   each, interleaved;
# - phase: where the RTC's second boundary lands after a setting, on a quiet
#   guest and beside a busy loop, 2 x ROUNDS settings of each kind (or
#   PHASE_SETS), with skewadj's own record of each; and how late a plain
#   sleep at the same priority wakes, as many times;
# - system-minus-rtc: the system clock against the RTC after an hour's step
#   within the day and across midnight.
# PARTS (default "cost phase system") picks the parts, PHASE_TOOLS the
# settings of the phase rows. On the ARM boards (bench/vm/arm.sh) the
# settings name the RTC (BENCH_RTC, an I2C chip made first with BENCH_I2C)
# and the guest may have no util-linux hwclock (BENCH_WITHOUT_UTIL_LINUX=1).
# Runs only inside the test guest: its /init sets the marker, its kernel
# command line names the mode and its root holds /guest/in-guest.
if [ "${SKEWADJ_VM_GUEST:-}" != 1 ] || [ ! -e /guest/in-guest ] || ! grep -q 'skewadj_vm=' /proc/cmdline; then
  echo "$0: runs only inside the skewadj test guest" >&2
  exit 99
fi
. /guest/guest_lib.sh || exit 99

CR=$(printf '\r')
ROUNDS=${ROUNDS:-5}
# what bench/vm/run.sh was asked for beyond the rounds: PARTS, PHASE_SETS, PHASE_TOOLS
if [ -f /guest/bench_settings.sh ]; then . /guest/bench_settings.sh; fi
PARTS=${PARTS:-cost phase system}
SETS=${PHASE_SETS:-$((ROUNDS * 2))}
PHASE_TOOLS=${PHASE_TOOLS:-skewadj skewadj-plain util-linux-systohc busybox-w}
wanted() { case " $PARTS " in *" $1 "*) return 0 ;; esac; return 1; }
UTIL_LINUX=/opt/util-linux/hwclock
[ -x "$UTIL_LINUX" ] || [ "${BENCH_WITHOUT_UTIL_LINUX:-}" = 1 ] ||
  { echo "BENCH-ERROR util-linux hwclock missing from the guest"; exit 1; }
BENCH_RTC=${BENCH_RTC:-/dev/rtc0}
if [ -n "${BENCH_I2C:-}" ]; then
  echo "$BENCH_I2C" >/sys/bus/i2c/devices/i2c-0/new_device
  for tenth in $(seq 50); do [ -c "$BENCH_RTC" ] && break; sleep 0.1; done
  [ -c "$BENCH_RTC" ] || { echo "BENCH-ERROR no $BENCH_RTC after making $BENCH_I2C"; exit 1; }
fi
export SKEWADJ_MACHINE=host:$BENCH_RTC RTCPROBE_RTC=$BENCH_RTC
hwclock() { command hwclock -f "$BENCH_RTC" "$@"; }

set_clocks() { date -u -s "$1" >/dev/null && hwclock -w -u; }

cost() {
  label=$1
  shift
  echo "BENCH cost $label $(RTCPROBE_QUIET=1 rtcprobe run "$@")"
}

work=$(mktemp -d)
cd "$work" || exit 1

# a factor of 30 s a day, so that an hour earns a step of a second or more:
# beyond the drift a hand correction teaches (it would be taken as a
# setting), so written into the file, which skewadj uses as it stands
set_clocks "2026-04-01 06:00:00"
skewadj -f bench.inf -i
{ printf '%20s\r\n' 0.000347222222222; sed -n '2,5p' bench.inf; } >bench.new && mv bench.new bench.inf
set_clocks "2026-04-02 05:59:30"
echo "BENCH-INFO factor $(sed -n 1p bench.inf | tr -d "$CR ")"
echo "BENCH-INFO $(uname -r) $(grep -m1 'model name' /proc/cpuinfo | tr -s ' ')"

# Each automatic run follows a +h, an hour later by the clock, and so steps
# the clocks by a second or more. An hour step is refused on an RTC in UTC:
# this one keeps LOCAL, with local time as UTC, so every figure reads the same
# (written before each, as util-linux's hwclock rewrites the file).
export TZ=UTC0
wanted cost && for round in $(seq "$ROUNDS"); do
  printf '0.0 0 0.0\n0\nLOCAL\n' >/etc/adjtime
  cost true /bin/true
  cost skewadj-usage skewadj -?
  cost skewadj-hour skewadj +h
  cost skewadj-automatic skewadj -f bench.inf
  skewadj +h >/dev/null 2>&1
  export SKEWADJ_HOST_PLAIN_SET=1
  cost skewadj-automatic-plain skewadj -f bench.inf
  unset SKEWADJ_HOST_PLAIN_SET
  skewadj +h >/dev/null 2>&1
  export SKEWADJ_HOST_POLL=1
  cost skewadj-automatic-polling skewadj -f bench.inf
  unset SKEWADJ_HOST_POLL
  if [ -x "$UTIL_LINUX" ]; then
    cost util-linux-show "$UTIL_LINUX" --show --utc
    cost util-linux-hctosys "$UTIL_LINUX" --hctosys --utc
    cost util-linux-systohc "$UTIL_LINUX" --systohc --utc
  fi
  cost busybox-r hwclock -f "$BENCH_RTC" -r -u
  cost busybox-s hwclock -f "$BENCH_RTC" -s -u
  cost busybox-w hwclock -f "$BENCH_RTC" -w -u
done

# The RTC's boundary, found by rtcprobe edge, before and after a setting.
# skewadj's manual step of 5 s is whole seconds: a right setting keeps the
# boundary where it was against the monotonic clock. The hwclock tools copy
# the system clock into the RTC: a right setting puts the boundary on the
# system clock's whole second.
# A boundary more uncertain than BENCH_EDGE_WITHIN ms (a reading the
# emulator stalled) is found again at the next second.
boundary() { RTCPROBE_EDGE_WITHIN=${BENCH_EDGE_WITHIN:-1} rtcprobe edge 1 | awk -F'[= ]' '$1 == "edge" { print $3, $5, $9 } $1 == "interrupt" { delay = $3 } END { print (delay == "" ? "none" : delay) }' | tr '\n' ' '; }

setting() {
  case $1 in
    skewadj) skewadj -f bench.inf 5 ;;
    skewadj-plain) SKEWADJ_HOST_PLAIN_SET=1 skewadj -f bench.inf 5 ;;
    util-linux-systohc) "$UTIL_LINUX" --systohc --utc ;;
    busybox-w) hwclock -w -u ;;
  esac
}

# skewadj's own record of each setting (SKEWADJ_HOST_TRACE) places it
# against the boundary before: how late the tick was sighted, how late the
# last two sleeps woke, the allowance, and how long after the last wake-up
# the divider restarted (the boundary after, less half a second).
trace=$work/setting.trace
phase_row() {
  tool=$1 before=$3 after=$4 record=$5
  echo "$before $after" | awk -v tool="$tool" -v record="$record" '
    function wrap(ms) { while (ms >= 500) ms -= 1000; while (ms < -500) ms += 1000; return ms }
    function ms_of(ns) { return ns / 1e6 }
    function within(ns) { return (ns % 1e9) / 1e6 }
    {
      moved = wrap($5 - $1)
      against = $6; if (against >= 500) against -= 1000
      error = tool ~ /^skewadj/ ? moved : against
      delay = $8 == "none" ? "none" : sprintf("%.2f", $8)
      printf "error_ms=%.2f monotonic_shift_ms=%.2f system_at_boundary_ms=%.2f interrupt_delay_ms=%s uncertainty_ms=%.3f", error, moved, against, delay, $7
      n = split(record, pairs, " ")
      for (i = 1; i <= n; i++) { split(pairs[i], kv, "="); f[kv[1]] = kv[2] }
      if (n > 1 && f["woke_ns"] > 0) {
        printf " sighting_ms=%.3f late_ms=%.3f last_late_ms=%.3f read_cost_ms=%.3f allowance_ms=%.3f restart_after_wake_ms=%.3f ioctl_ms=%.3f rt=%d",
          wrap(within(f["tick_ns"]) - $1), ms_of(f["late_ns"]),
          ms_of(f["woke_ns"] - (f["moment_ns"] - f["allowance_ns"])), ms_of(f["read_cost_ns"]),
          ms_of(f["allowance_ns"]), wrap($5 - 500 - within(f["woke_ns"])), ms_of(f["set_ns"] - f["woke_ns"]), f["raised"]
      }
    }'
}

wanted phase && for load in quiet busy; do
  if [ $load = busy ]; then
    busybox sh -c 'while :; do :; done' &
    spinner=$!
  fi
  for round in $(seq "$SETS"); do
    for tool in $PHASE_TOOLS; do
      set_clocks "2026-05-05 10:00:00"
      before=$(boundary)
      rm -f "$trace"
      SKEWADJ_HOST_TRACE=$trace setting $tool >/dev/null 2>&1
      after=$(boundary)
      record=$(grep '^setting ' "$trace" 2>/dev/null | tail -n 1)
      # a boundary rtcprobe did not find is no error of the setting's
      if [ "$(echo "$before" | wc -w)" != 4 ] || [ "$(echo "$after" | wc -w)" != 4 ]; then
        echo "BENCH phase-unmeasured $tool load=$load before=$(echo $before | tr ' ' ,) after=$(echo $after | tr ' ' ,)"
        continue
      fi
      echo "BENCH phase $tool load=$load $(phase_row "$tool" "$load" "$before" "$after" "${record#setting }")"
      # every line of the setting's record, a setting made again among them
      [ ! -s "$trace" ] || sed "s/^/BENCH-TRACE $tool load=$load /" "$trace"
    done
  done
  # the guest's timer alone at the same priority: no RTC, no interrupt of it
  rtcprobe sleep "$SETS" | sed "s/^sleep /BENCH sleep load=$load /"
  if [ $load = busy ]; then
    kill $spinner
    wait $spinner 2>/dev/null
  fi
done

# Where the system clock lands against the RTC after an hour's step, within
# a day and across midnight forward and back (the date work comes between the
# RTC's setting and the system clock's).
wanted system && for row in "2026-07-10 12:00:00|+h" "2026-01-31 23:30:00|+h" "2026-02-01 00:30:00|-h"; do
  start=${row%|*}; operation=${row#*|}
  for round in $(seq "$ROUNDS"); do
    set_clocks "$start"
    printf '0.0 0 0.0\n0\nLOCAL\n' >/etc/adjtime
    sleep 1
    skewadj "$operation"
    echo "BENCH system-minus-rtc from=$(echo "$start" | tr ' ' T)$operation $(rtcprobe edge 1 | sed -n 's/.*system_minus_rtc=\([^ ]*\).*/ms=\1/p')"
  done
done
echo "BENCH-DONE"
