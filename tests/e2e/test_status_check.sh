#!/usr/bin/env bash
# A check that found the clock right to within half a second is a reading:
# skewadj-status --reading records it in the journal without touching a
# clock, refuses what skewadj corrects, and skewadj passes over the line; a
# year whose two readings found the clock right is fitted over all its
# readings, its interval narrower for them.
source "$(dirname "$0")/lib.sh"
STATUS=${SKEWADJ_STATUS:-$(dirname "$SKEWADJ_SIM")/skewadj-status}
source "$(dirname "$0")/year_journal.sh"
json_value() { sed -n "s/^  \"$2\": \"\{0,1\}\([^\",]*\)\"\{0,1\},\{0,1\}$/\1/p" "$1"; }

# --- the year: readings at days 60 and 120 found the clock right -------------
export SKEWADJ_MACHINE=sim:$work/nowhere
HANDS="7:0.2 60:0.1 120:0.3 200:-0.2 260:0.3 320:-0.1 350:0.2"
record '     -0.000023148148' '      0.000000000000' '          -14.000000' '01/11/2027, 08:00:00' \
  '01/04/2027, 08:00:00' >skewadj.inf
# last day | readings fitted, the checks lost | the same, recorded | the fit then
rows=(
  "130|2 (too_few_corrections)|4|fitted"
  "365|6|8|fitted"
)
for row in "${rows[@]}"; do
  IFS='|' read -r day lost kept state <<<"$row"
  ZERO=lost journal "$day" 23 15 $HANDS >skewadj.jnl
  "$STATUS" -n --json >lost.json
  ZERO=check journal "$day" 23 15 $HANDS >skewadj.jnl
  [ "$(grep -c '^check ' skewadj.jnl)" -eq 2 ] || fail "day $day: the fixture holds no two checks"
  "$STATUS" -n --json >kept.json
  got="$(json_value lost.json drift_fit_readings)"
  [ "$(json_value lost.json drift_fit)" = fitted ] || got="$got ($(json_value lost.json drift_fit))"
  [ "$got" = "$lost" ] || fail "day $day, checks lost: $got readings"
  [ "$(json_value kept.json drift_fit_readings)" = "$kept" ] && [ "$(json_value kept.json drift_fit)" = "$state" ] ||
    fail "day $day, checks kept: $(json_value kept.json drift_fit_readings) readings, $(json_value kept.json drift_fit)"
  [ "$(json_value kept.json corrections_manual)" = "$(json_value lost.json corrections_manual)" ] ||
    fail "day $day: a check counted as a correction"
done
# The year's end: the rate since the change and the one before it known
# closer, the error now too.
for key in drift_fit_uncertainty_ppm rate_before_uncertainty_ppm rtc_error_now_uncertainty_seconds; do
  awk -v lost="$(json_value lost.json $key)" -v kept="$(json_value kept.json $key)" \
    'BEGIN { exit !(kept > 0 && kept < lost) }' ||
    fail "$key: $(json_value lost.json $key) without the checks, $(json_value kept.json $key) with them"
done
"$STATUS" -n --history >history.txt
grep -q '^2027-03-05 08:00:00  check  *+0  *+119\.33 ' history.txt || fail "the check in the history: $(cat history.txt)"

# --- --reading on a PC -------------------------------------------------------
export SKEWADJ_MACHINE=sim:$work/pc
rm -f skewadj.inf skewadj.jnl
"$SKEWADJ_SIM" new pc --at "2027-01-04 08:00:00" --drift 23
"$SKEWADJ" -i 2>/dev/null
"$SKEWADJ_SIM" advance pc 20d
"$SKEWADJ" -40 2>/dev/null
"$SKEWADJ_SIM" advance pc 1d
"$SKEWADJ" 2>/dev/null
# arguments | exit | standard output, or the error's first line
rows=(
  "--reading -0.3|0|check recorded: the RTC 0.30 s fast, right to within half a second, a reading for the fit"
  "--reading +0.25|0|check recorded: the RTC 0.25 s slow, right to within half a second, a reading for the fit"
  "--reading .49|0|check recorded: the RTC 0.49 s slow, right to within half a second, a reading for the fit"
  "--reading -0|0|check recorded: the RTC 0.00 s right, right to within half a second, a reading for the fit"
  "--reading 0.5|1|A reading of +0.50 s is half a second or more: correct the clock with skewadj 1"
  "--reading -0.5|1|A reading of -0.50 s is half a second or more: correct the clock with skewadj -1"
  "--reading -3.6|1|A reading of -3.60 s is half a second or more: correct the clock with skewadj -4"
  "-f ./skewadj.inf --reading 12|1|A reading of +12.00 s is half a second or more: correct the clock with skewadj -f ./skewadj.inf 12"
  "--reading 1e-1|1|Option --reading needs seconds, such as -0.3, not '1e-1'."
  "--reading -|1|Option --reading needs seconds, such as -0.3, not '-'."
  "--reading 0.1.2|1|Option --reading needs seconds, such as -0.3, not '0.1.2'."
  "--reading|1|Option '--reading' needs a value."
  "--reading 0.1 --json|1|Option --reading excludes every other option but -f."
  "--compare --reading 0.1|1|Option --reading excludes every other option but -f."
  "-f none.inf --reading 0.1|3|Unable to open file 'none.inf' for reading: No such file or directory (ENOENT)."
)
for row in "${rows[@]}"; do
  IFS='|' read -r arguments code want <<<"$row"
  status_row "$arguments" "$code"
  if [ "$code" -ne 0 ]; then
    [ "$(head -n 1 err)" = "$want" ] && [ ! -s out ] || fail "$arguments: $(cat out err)"
    cmp -s jnl.before skewadj.jnl || fail "$arguments: the journal changed"
    continue
  fi
  printf '%s\n' "$want" | cmp -s - out && [ ! -s err ] || fail "$arguments: $(cat out err)"
  # One line more: the check at the RTC's time, the record as the file holds
  # it, the correction read in its total's place.
  [ "$(head -c "$(wc -c <jnl.before)" skewadj.jnl | cmp - jnl.before && echo same)" = same ] ||
    fail "$arguments: the journal's lines before it changed"
  [ "$(($(wc -l <skewadj.jnl) - $(wc -l <jnl.before)))" -eq 1 ] || fail "$arguments: $(cat skewadj.jnl)"
  seconds=${arguments#--reading }
  tail -n 1 skewadj.jnl | awk -v s="$seconds" -v day="$("$SKEWADJ_SIM" show pc | sed -n 's/^rtc //p' | cut -c1-10)" \
    -v factor="$(sed -n 1p skewadj.inf | tr -d ' \r')" \
    '{ exit !($1 == "check" && $2 == day && $4 == "+0" && $5 + 0 == factor + 0 && $7 + 0 == s + 0 && /\r$/) }' ||
    fail "$arguments: the line $(tail -n 1 skewadj.jnl | od -c | head -3)"
done

# skewadj passes over a check: the next run steps by the drift as without
# it, and an intent before a check is still pending for the run after.
cp skewadj.jnl with-checks.jnl
"$SKEWADJ_SIM" advance pc 1d
cp pc pc.before
cp skewadj.inf inf.before
grep -v '^check ' with-checks.jnl >skewadj.jnl
"$SKEWADJ" 2>/dev/null || fail "the run without the checks: exit $?"
without=$(tail -n 1 skewadj.jnl | cut -d ' ' -f 1,4)
cp pc.before pc
cp inf.before skewadj.inf
cp with-checks.jnl skewadj.jnl
rc=0
"$SKEWADJ" 2>err || rc=$?
[ "$rc" -eq 0 ] && [ ! -s err ] && [ ! -e skewadj.bad ] || fail "the run after the checks: exit $rc, $(cat err)"
[ "$(tail -n 1 skewadj.jnl | cut -d ' ' -f 1,4)" = "$without" ] ||
  fail "the run after the checks: $(tail -n 1 skewadj.jnl), without them $without"
cp pc.before pc
cp inf.before skewadj.inf
cp with-checks.jnl skewadj.jnl
# shellcheck disable=SC2046
set -- $(tail -n 1 with-checks.jnl | tr -d '\r')
record "intent $2 $3 -2 $5 $6 0 $8 $9 sim-boot-1 1 auto" "$*" >>skewadj.jnl
# The simulated PC cannot tell whether a step of a boot's first millisecond
# reached the clock: the intent is found pending, and the run stops.
rc=0
"$SKEWADJ" 2>err || rc=$?
[ "$rc" -eq 6 ] && grep -q '^A run cut off may or may not have moved the clocks by -2 s' err ||
  fail "a pending intent before a check: exit $rc, $(cat err)"

[ "$failures" -eq 0 ]
