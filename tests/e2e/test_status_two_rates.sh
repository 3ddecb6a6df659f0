#!/usr/bin/env bash
# skewadj-status on a desktop's journal that tells the machine's power
# history (power_journal.sh): the RTC's rates while running and while off
# recovered and named in every form, with the share off, the next check and
# the offer of both; the time off unknown where no shutdown line was
# written; one rate where the two are the same; and --one-rate, which reads
# the journal as the same journal without its power fields is read, in every
# form; and the simulated PC switched off nightly, with and without a
# journal folded over many boots.
source "$(dirname "$0")/lib.sh"
STATUS=${SKEWADJ_STATUS:-$(dirname "$SKEWADJ_SIM")/skewadj-status}
export SKEWADJ_MACHINE=sim:$work/nowhere TZ=UTC
source "$(dirname "$0")/power_journal.sh"
HANDS="7:0.2 30:-0.3 58:0.1 120:-0.2 170:0.3 220:-0.1 260:0.2 296:-0.2"
# An information file whose factor learned nothing: the runs step nothing.
record '      0.000000000000' '      0.000000000000' '            0.000000' '01/04/2027, 08:00:30' \
  '01/04/2027, 08:00:30' >skewadj.inf
json_value() { sed -n "s/^  \"$2\": \"\{0,1\}\([^\",]*\)\"\{0,1\},\{0,1\}$/\1/p" "$1"; }
# within FILE MEMBER LOW HIGH: the JSON number lies between the two
within() {
  local value
  value=$(json_value "$1" "$2")
  awk -v v="$value" -v low="$3" -v high="$4" 'BEGIN { exit !(v != "" && v >= low && v <= high) }' ||
    fail "$1: $2 is '$value', not within $3..$4"
}

# --- two rates, 15 ppm running and 5 ppm off, told with and without shutdown lines
for shutdown in yes no; do
  desktop 300 15 5 "$shutdown" $HANDS >skewadj.jnl
  "$STATUS" -n --json >"rates-$shutdown.json" || fail "shutdown $shutdown: json exit $?"
  within "rates-$shutdown.json" rate_running_ppm 13.5 16.5
  within "rates-$shutdown.json" rate_running_sigma_ppm 0.5 2.0
  within "rates-$shutdown.json" rate_off_ppm 4.0 6.0
  within "rates-$shutdown.json" rate_off_sigma_ppm 0.2 1.0
  within "rates-$shutdown.json" share_off 0.70 0.73
  [ "$(json_value "rates-$shutdown.json" two_rates)" = true ] || fail "shutdown $shutdown: two rates not named"
  [ "$(json_value "rates-$shutdown.json" two_rates_can_be_applied)" = true ] ||
    fail "shutdown $shutdown: two rates not offered"
done
# The next check, first thing after the weekend: the last week's Monday boot, a week on.
[ "$(json_value rates-yes.json next_check)" = "2027-11-01 09:28:53" ] ||
  fail "next check: $(json_value rates-yes.json next_check)"
[ "$(json_value rates-yes.json next_check_reason)" = after_off ] || fail "next check's reason"

desktop 300 15 5 yes $HANDS >skewadj.jnl
"$STATUS" -n >report.txt
for pattern in \
  '^two rates: *the RTC gains 1\.[0-9]* +/- 0\.[0-9]* s a day (+1[4-6]\.[0-9]* +/- 1\.[0-9]* ppm) while running, gains 0\.[34][0-9]* +/- 0\.0[0-9]* s a day (+[45]\.[0-9]* +/- 0\.[0-9]* ppm) while off; off 71\.[0-9] % of the time; told apart by the readings$' \
  '^next check: *2027-11-01 09:28:53, first thing after the next long time off (off 62 h a week before): ' \
  '^new rates: *confirmed: skewadj-status --apply-rate makes +1[4-6]\.[0-9]* ppm while running and +[45]\.[0-9]* ppm while off the file'"'"'s (the difference weighed by the odds of two rates, 100 %)' \
  '^drift fit: *the RTC gains 0\.6[0-9]* +/- 0\.00[0-9] s a day (+7\.[0-9]* +/- 0\.0[0-9]* ppm)'; do
  grep -q "$pattern" report.txt || fail "no line like $pattern in: $(cat report.txt)"
done
grep -q '^blunder\|^unconfirmed\|^rate change' report.txt && fail "good readings taken for a fault: $(cat report.txt)"
"$STATUS" -n --prometheus >metrics.txt
for metric in rate_running_ppm rate_off_ppm rate_running_uncertainty_ppm rate_off_uncertainty_ppm share_off; do
  grep -q "^skewadj_drift_fit_${metric} [0-9.]*$" metrics.txt || fail "no metric skewadj_drift_fit_$metric"
done
grep -q '^skewadj_drift_fit_two_rates 1$' metrics.txt || fail "two rates not in the metrics"
"$STATUS" -n --history | grep -q '^2027-01-11 12:19:00  hand  .*off 118 h of 172$' ||
  fail "the history's hours off: $("$STATUS" -n --history | grep hand | head -2)"
"$STATUS" -n --svg >picture.svg
[ "$(grep -c 'fill="#c8c8d8"' picture.svg)" -gt 200 ] || fail "the picture shades no time off"
grep -q 'two rates: the RTC +1[4-6]\.[0-9]* +/- [0-9.]* ppm while running, +[45]\.[0-9]* +/- [0-9.]* ppm while off' picture.svg || fail "the picture names no two rates"

# --- the same rate running and off: two rates not named, nothing offered
desktop 300 15 15 yes $HANDS >skewadj.jnl
"$STATUS" -n --json >same.json
[ "$(json_value same.json two_rates)" = false ] || fail "two rates named where the rate is one"
[ "$(json_value same.json two_rates_can_be_applied)" = false ] || fail "two rates offered where the rate is one"
within same.json drift_fit_clock_ppm 14.9 15.1
"$STATUS" -n | grep -q '^new rates' && fail "two rates offered where the rate is one"

# --- --one-rate: as the same journal without its power fields, every form
mkdir v1
cp skewadj.inf v1/
desktop 300 15 5 yes $HANDS >skewadj.jnl
{
  record 'skewadj journal 1'
  tail -n +2 skewadj.jnl | tr -d '\r' | cut -d' ' -f1-9 | while IFS= read -r line; do record "$line"; done
} >v1/skewadj.jnl
for form in "" --json --prometheus --history --svg; do
  "$STATUS" -n --one-rate $form >one.out || fail "--one-rate $form: exit $?"
  (cd v1 && "$STATUS" -n $form) >v1.out
  cmp -s one.out v1.out || fail "--one-rate $form differs from the journal without power fields: $(diff one.out v1.out | head -5)"
done
grep -q 'rate_running_ppm' one.out && fail "--one-rate named two rates"

# --- the simulated PC switched off every night and weekend, no shutdown line:
# each night unknown within the timer's hour. Over 40 days its two rates are
# fitted; once the journal's bound folds the runs of many boots into one
# line, the time those boots ran is lost and the fit is one rate, as before.
mkdir sim
(
  cd sim
  export SKEWADJ_MACHINE=sim:$work/sim/pc
  "$SKEWADJ_SIM" new pc --at "2027-01-04 08:00:00" --drift 15 --off-drift 5
  "$SKEWADJ" -i >/dev/null
  # desktop_days FROM TO: weekdays on 10 h, a correction by hand at noon on
  # the days of HAND_DAYS, runs at power on and before power off
  desktop_days() {
    local day off correction
    for ((day = $1; day < $2; day++)); do
      if ((day % 7 >= 5)); then "$SKEWADJ_SIM" advance pc 1d; continue; fi
      if ((day > 0)); then "$SKEWADJ_SIM" on pc; "$SKEWADJ_SIM" advance pc 30s; "$SKEWADJ" >/dev/null; fi
      "$SKEWADJ_SIM" advance pc 4h
      if [[ " $HAND_DAYS " == *" $day "* ]]; then
        off=$("$SKEWADJ_SIM" show pc | sed -n 's/^rtc-error //p')
        correction=$(awk -v e="$off" 'BEGIN { r = e < 0 ? int(e - 0.5) : int(e + 0.5); printf "%d", -r }')
        [ "$correction" = 0 ] || "$SKEWADJ" "$correction" >/dev/null
      fi
      "$SKEWADJ_SIM" advance pc 6h
      "$SKEWADJ" >/dev/null
      "$SKEWADJ_SIM" off pc
      "$SKEWADJ_SIM" advance pc 50370s
    done
  }
  HAND_DAYS="3 7 14 18 28 35 39"
  desktop_days 0 40
  "$SKEWADJ_SIM" on pc
  "$STATUS" --json >../sim-short.json
  "$SKEWADJ_SIM" off pc
  HAND_DAYS="45 60 80 100 120 140"
  desktop_days 40 150
  "$SKEWADJ_SIM" on pc
  "$STATUS" --json >../sim-folded.json
)
grep -q fold sim/skewadj.jnl || fail "the simulated year's journal was never folded"
within sim-short.json rate_running_ppm 5 25
within sim-short.json rate_off_ppm 2 9
within sim-short.json share_off 0.6 0.75
[ -n "$(json_value sim-short.json next_check)" ] || fail "no next check on the simulated desktop"
grep -q '"rate_running_ppm"' sim-folded.json && fail "two rates told from a journal whose time off the folds lost"
within sim-folded.json drift_fit_clock_ppm 7.5 8.5

exit $((failures > 0))
