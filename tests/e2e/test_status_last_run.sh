#!/usr/bin/env bash
# skewadj-status --last-run: one line saying what the last run did, as the
# service leaves it in the system's journal, for each kind of run; it reads
# no clock, and a missing journal or file is said as for every report.
source "$(dirname "$0")/lib.sh"
STATUS=${SKEWADJ_STATUS:-$(dirname "$SKEWADJ_SIM")/skewadj-status}
export SKEWADJ_MACHINE=sim:$work/pc

"$SKEWADJ_SIM" new pc --at "2027-01-04 08:00:00" --drift 23
# operation (as skewadj's arguments, or "advance DURATION") | the line after it
rows=(
  '-i|skewadj: a new calibration installed; nothing learned of the drift yet.'
  'advance 21d|'
  '|skewadj: no step; +0.000 s carried to the next run; nothing learned of the drift yet.'
  '-42|skewadj: corrected by hand: stepped the clocks by -42 s; learned: the RTC gains 2.0 s a day (+23.1 ppm).'
  'advance 3d|'
  '|skewadj: stepped the clocks by -6 s; +0.001 s carried to the next run; the RTC gains 2.0 s a day (+23.1 ppm).'
  'advance 1h|'
  '|skewadj: no step; -0.083 s carried to the next run; the RTC gains 2.0 s a day (+23.1 ppm).'
  '+h|skewadj: stepped the clocks an hour forward.'
  '-r|skewadj: a new calibration period begun; the RTC gains 2.0 s a day (+23.1 ppm).'
  '30|skewadj: set by hand: stepped the clocks by +30 s; a new calibration period, the RTC gains 2.0 s a day (+23.1 ppm).'
)
for row in "${rows[@]}"; do
  IFS='|' read -r operation want <<<"$row"
  if [ "${operation%% *}" = advance ]; then
    "$SKEWADJ_SIM" advance pc "${operation#advance }"
    continue
  fi
  # shellcheck disable=SC2086
  "$SKEWADJ" $operation 2>/dev/null || fail "skewadj $operation: exit $?"
  "$SKEWADJ_SIM" log pc --clear >/dev/null
  rc=0
  "$STATUS" --last-run >out 2>err || rc=$?
  [ "$rc" -eq 0 ] && [ ! -s err ] || fail "after '$operation': exit $rc, $(cat err)"
  printf '%s\n' "$want" | cmp -s - out || fail "after '$operation': $(cat out)"
  [ -s "$("$SKEWADJ_SIM" log pc >log; echo log)" ] && fail "after '$operation': the clock was read: $(cat log)"
done

# The machine's shutdown, recorded after the last run, is said as such.
cp skewadj.jnl whole.jnl
"$STATUS" --shutdown
"$STATUS" --last-run >out 2>err
printf '%s\n' "skewadj: the machine's shutdown recorded; the RTC gains 2.0 s a day (+23.1 ppm)." | cmp -s - out ||
  fail "shutdown: $(cat out err)"
cp whole.jnl skewadj.jnl

# A run cut off after its intent: the line says so.
cp skewadj.jnl whole.jnl
record 'intent 2027-01-28 09:00:00.000 -5 -0.0000231 0 -5 1 -6 sim-boot-1 100 auto' >>skewadj.jnl
"$STATUS" --last-run >out 2>err
printf '%s\n' 'skewadj: a step of -5 s cut off before its record; the next run settles it.' | cmp -s - out ||
  fail "intent: $(cat out err)"
cp whole.jnl skewadj.jnl

# No journal: the file's drift alone. No file: the report's own message.
rm skewadj.jnl
"$STATUS" --last-run >out 2>err
printf '%s\n' 'skewadj: no journal tells what the last run did; the RTC gains 2.0 s a day (+23.1 ppm).' | cmp -s - out ||
  fail "no journal: $(cat out err)"
rc=0
"$STATUS" -f none.inf --last-run >out 2>err || rc=$?
[ "$rc" -eq 3 ] && [ ! -s out ] || fail "no file: exit $rc, $(cat out)"

# The fit's rate where it disagrees with the file's factor, with the command
# that adopts it where it may be; then a rate line and a check line last.
source "$(dirname "$0")/year_journal.sh"
record '     -0.000023148148' '      0.000000000000' '          -14.000000' '12/31/2027, 08:00:00' \
  '01/04/2027, 08:00:00' >year.inf
rm -f pc
"$SKEWADJ_SIM" new pc --at "2028-01-05 08:00:00.500"
# the year (last day, rates, hands), or a command | the line after it
rows=(
  "journal 365 23 15 7:0.2 21:-0.3 60:0.1 120:5.2 200:-0.2 260:0.3 320:0.1|skewadj: stepped the clocks by -2 s; +0.000 s carried to the next run; the RTC gains 2.0 s a day (+23.1 ppm); the fit says the RTC gains 1.3 s a day (+15.1 ppm): skewadj-status -f year.inf --apply-rate."
  "journal 260 23 15 7:1.2 21:-1.2 60:1.2 120:-1.2 200:1.2 260:-1.2|skewadj: corrected by hand: stepped the clocks by +40 s; learned: the RTC gains 2.0 s a day (+23.1 ppm); the fit says the RTC gains 1.3 s a day (+14.5 ppm)."
  "journal 200 23 23 7:0.2 21:-0.3 60:0.1 120:0.2 200:-0.2|skewadj: corrected by hand: stepped the clocks by +1 s; learned: the RTC gains 2.0 s a day (+23.1 ppm); the fit says the RTC gains 2.0 s a day (+23.0 ppm)."
  "journal 365 23 15 7:0.2 21:-0.3 60:0.1 120:5.2 200:-0.2 260:0.3 320:0.1|"
  "--apply-rate|skewadj: a new rate adopted and a new calibration period begun; the RTC gains 1.3 s a day (+15.1 ppm)."
  "--reading -0.3|skewadj: a check recorded, the RTC 0.30 s fast, right to within half a second; the RTC gains 1.3 s a day (+15.1 ppm)."
)
for row in "${rows[@]}"; do
  IFS='|' read -r operation want <<<"$row"
  # shellcheck disable=SC2086
  if [ "${operation%% *}" = journal ]; then $operation >year.jnl; else "$STATUS" -f year.inf $operation >/dev/null; fi
  [ -n "$want" ] || continue
  "$STATUS" -f year.inf --last-run >out 2>err
  printf '%s\n' "$want" | cmp -s - out && [ ! -s err ] || fail "after '${operation:0:40}': $(cat out err)"
done

[ "$failures" -eq 0 ]
