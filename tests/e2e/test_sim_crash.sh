#!/usr/bin/env bash
# The simulated PC's state survives a fault at each of its writes in turn,
# tried until a run gets past the last one: a kill before each write, sync
# and rename, a failed write, sync or rename, and a write cut short by the
# file size limit. After each the state loads; after a kill it is the state
# before that save or after it, the run's states following one another in
# order; after a failure the clocks are as the log says. Both kinds of state
# file: one of version 3, saved in place, and one of version 2, which the
# first save replaces.
source "$(dirname "$0")/lib.sh"

needs_strace || exit 77
export SKEWADJ_MACHINE=sim:pc

# One day at 0.001 s a second earns 86 s: the step sets the RTC's time and
# the DOS time, then the run saves its reads.
"$SKEWADJ_SIM" new slotted --at '1993-04-02 10:00:00.500'
"$SKEWADJ_SIM" advance slotted 0ms
{ echo 'skewadj-sim state 2'; sed -n '/^true /,/^end$/{p;/^end$/q}' slotted; } >text
record '   0.001000000000000' '      0.000000000000' '            0.000000' \
  '04/01/1993, 10:00:01' '04/01/1993, 10:00:01' >old.inf
fresh() { cp "$1" pc; cp old.inf skewadj.inf; rm -f skewadj.jnl pc.new.*; }
state() { "$SKEWADJ_SIM" show pc && "$SKEWADJ_SIM" log pc; }
# The clocks stepped exactly when the log holds the setting answered.
agrees() {
  awk -v s="$(grep -c '^1A 03 .*[0-9]$' <<<"$2")" -v d="$(grep -c '^21 2D .*[0-9]$' <<<"$2")" '
    /^rtc-error/ { r = ($2 > 80) ? 1 : (($2 == 0) ? 0 : -1) }
    /^dos-error/ { o = ($2 > 80) ? 1 : (($2 == 0) ? 0 : -1) }
    END { exit !(r == s && o == d) }' <<<"$1"
}

for template in slotted text; do
  fresh "$template"
  first=$(state)
  "$SKEWADJ" >/dev/null || fail "$template: a whole run failed"
  last=$(state)
  for call in pwrite64 fdatasync rename write fsync; do
    # Kills: the states seen, in order, each one once.
    seen=$(printf '%s' "$first" | md5sum)
    chain=$seen
    for when in $(seq 100); do
      fresh "$template"
      rc=0
      strace -qq -o /dev/null -e trace="$call" -e inject="$call":signal=KILL:when="$when" "$SKEWADJ" >out 2>err || rc=$?
      what="$template, killed at $call $when"
      if ! now=$(state 2>&1); then fail "$what: the state does not load: $now"; break; fi
      sum=$(printf '%s' "$now" | md5sum)
      if [ "$sum" != "$seen" ]; then
        grep -qx "$sum" <<<"$chain" && fail "$what: an earlier state came back"
        chain+=$'\n'$sum
        seen=$sum
      fi
      if [ "$rc" -eq 0 ]; then
        [ "$now" = "$last" ] || fail "$what: a run not killed left another state"
        break
      fi
      [ "$rc" -eq 137 ] || fail "$what: exit $rc $(cat err)"
    done
    [ "$rc" -eq 0 ] || fail "$template, $call: no run got past its kills"
    # The kills before and after the whole run's calls keep the states apart: at most one per save.
    [ "$(wc -l <<<"$chain")" -le 4 ] || fail "$template, $call: $(wc -l <<<"$chain") states"
    echo "$template, $call: $when runs, $(wc -l <<<"$chain") states"
  done
  # Failures of the state's own calls: the setting refused, or the save at the end.
  for call in pwrite64 fdatasync rename; do
    for when in $(seq 100); do
      fresh "$template"
      rc=0
      strace -qq -o /dev/null -e trace="$call" -e inject="$call":error=EIO:when="$when" "$SKEWADJ" >out 2>err || rc=$?
      what="$template, $call $when failed"
      [ "$rc" -eq 0 ] && break
      [ "$rc" -eq 4 ] && [ "$(wc -l <err)" -eq 1 ] && grep -Eq "^Simulated PC 'pc': .*Input/output error\)?\.$" err ||
        fail "$what: exit $rc $(cat err)"
      if ! now=$(state 2>&1); then fail "$what: the state does not load: $now"; continue; fi
      agrees "$now" "$("$SKEWADJ_SIM" log pc)" || fail "$what: the clocks are not as the log says: $now"
    done
  done
done

# A write cut short: the first save of a new PC fills slot 1 up to its share
# of 4096 bytes from byte 4096; a file size limit below 8 KiB stops it short.
"$SKEWADJ_SIM" new fresh --at '1993-04-02 10:00:00.500'
for limit in 4 5 6 7; do
  fresh fresh
  rc=0
  (ulimit -f "$limit" && "$SKEWADJ" >out 2>err) || rc=$?
  [ "$rc" -eq 4 ] && grep -Eq "^Simulated PC 'pc': .*File too large\)?\.$" err || fail "limit $limit KiB: exit $rc $(cat err)"
  if ! now=$(state 2>&1); then fail "limit $limit KiB: the state does not load: $now"; continue; fi
  grep -q '^rtc-error +0.000$' <<<"$now" && grep -q '^dos-error +0.000$' <<<"$now" ||
    fail "limit $limit KiB: $now"
  "$SKEWADJ" >/dev/null || fail "limit $limit KiB: the next run failed"
done

[ "$failures" -eq 0 ]
