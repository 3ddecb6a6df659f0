#!/usr/bin/env bash
# skewadj-status speaks of the clock's own rate (gains or loses, +ppm when
# it gains) while the factor keeps its sign; it says how far off the RTC is
# now in the text, JSON and Prometheus; and --apply-rate puts a confirmed new
# rate into the file: refused, exit 1 and one line, with no change confirmed
# (a misreading among four readings fits a change as well), readings that
# scatter, or a rate beyond 200 ppm; done on a simulated PC
# after settling a run cut off, the file written as skewadj writes it, a
# rate line journaled, and the next automatic run stepping by the new factor.
source "$(dirname "$0")/lib.sh"
STATUS=${SKEWADJ_STATUS:-$(dirname "$SKEWADJ_SIM")/skewadj-status}
export SKEWADJ_MACHINE=sim:$work/pc

source "$(dirname "$0")/year_journal.sh"
# Each line's kind and step, and an intent's or undone line's operation, in
# either version of the journal.
kinds() { tr -d '\r' | awk '{ op = ""; if ($1 == "intent" || $1 == "undone") op = " " (NF == 12 ? $12 : $14); print $1 " " $4 op }' | paste -sd,; }
HANDS="7:0.2 21:-0.3 60:0.1 120:5.2 200:-0.2 260:0.3"
# The file as the year leaves it at day 260: the factor of 23 ppm, the
# period from the install.
inf() {
  record '     -0.000023148148' '      0.000000000000' '          -14.000000' '09/18/2027, 08:00:00' \
    '01/04/2027, 08:00:00'
}
json_value() { sed -n "s/^  \"$2\": \"\{0,1\}\([^\",]*\)\"\{0,1\},\{0,1\}$/\1/p" "$1"; }

# --- the clock's own sign ------------------------------------------------------
# before after | the rate's word, the sign of its ppm, the factor's JSON sign
rows=("23 15|gains|+|-" "-23 -15|loses|-|")
for row in "${rows[@]}"; do
  IFS='|' read -r rates word sign factor_sign <<<"$row"
  journal 365 $rates $HANDS 320:0.1 >skewadj.jnl
  inf >skewadj.inf
  "$STATUS" -n >report.txt || fail "$rates: exit $?"
  grep -q "^drift fit: *the RTC $word 1\.[23][0-9]* +/- 0\.0[0-9]* s a day (${sign/+/+}1[45]\.[0-9]* +/- 0\.[0-9]* ppm), over" report.txt ||
    fail "$rates: $(grep '^drift fit' report.txt)"
  grep -q "^rate change: .*: $word 1\.9[0-9]* +/- .* s a day (${sign/+/+}2[23]\.[0-9]* +/- .* ppm) before, $word 1\.[23]" report.txt ||
    fail "$rates: $(grep '^rate change' report.txt)"
  grep -q "^The RTC's uncorrected error, ahead +: it $word 1\.[23][0-9]* s a day\. " report.txt ||
    fail "$rates: plot title $(grep "^The RTC" report.txt)"
  grep -q "^drift fit: the RTC $word 1\." <("$STATUS" -n --history) || fail "$rates: --history"
  "$STATUS" -n --json >fit.json
  [ "$(json_value fit.json drift_fit_direction)" = "$word" ] || fail "$rates: JSON direction $(grep direction fit.json)"
  # The factor's sign in JSON: the correction, opposite to the clock's own.
  json_value fit.json drift_fit_ppm | grep -q "^${factor_sign}1[45]\." || fail "$rates: JSON drift_fit_ppm"
  json_value fit.json drift_fit_clock_ppm | grep -q "^${sign/+/}1[45]\." || fail "$rates: JSON drift_fit_clock_ppm"
done
inf >skewadj.inf
grep -qx 'adjustment factor: *-2.314814800000e-05 (a correction of -23.148 ppm, -2.000 s a day)' <("$STATUS" -n) ||
  fail "the factor line: $("$STATUS" -n | grep '^adjustment')"

# --- how far off the RTC is now ------------------------------------------------
journal 365 23 15 $HANDS 320:0.1 >skewadj.jnl
"$STATUS" -n >report.txt
grep -qx 'rtc error now: *[-+][0-9]*\.[0-9][0-9] +/- [0-9]*\.[0-9][0-9] s (the RTC \(ahead\|behind\)) at 2028-01-04 08:00:00; 7 readings over 320\.0 days, scatter 0\.[0-9][0-9] s' report.txt ||
  fail "now line: $(grep '^rtc error' report.txt)"
read -r error sigma <<<"$(sed -n 's/^rtc error now: *\([-+][0-9.]*\) +\/- \([0-9.]*\) s.*/\1 \2/p' report.txt)"
"$STATUS" -n --json >now.json
"$STATUS" -n --prometheus >now.prom
# member or metric | the value, to the text's two decimals
rows=(
  "rtc_error_now_seconds|$error" "rtc_error_now_uncertainty_seconds|$sigma" "drift_fit_span_seconds|27648000.00"
  "skewadj_rtc_error_estimate_seconds|$error" "skewadj_rtc_error_estimate_uncertainty_seconds|$sigma"
  "skewadj_drift_fit_span_seconds|27648000.00" "skewadj_drift_fit_readings|7.00"
)
for row in "${rows[@]}"; do
  IFS='|' read -r name expected <<<"$row"
  if [[ $name == skewadj_* ]]; then got=$(sed -n "s/^$name //p" now.prom); else got=$(json_value now.json "$name"); fi
  [ "$(awk -v v="$got" 'BEGIN { printf "%+.2f", v }')" = "$(awk -v v="$expected" 'BEGIN { printf "%+.2f", v }')" ] ||
    fail "$name: $got, not $expected"
done
[ "$(json_value now.json rtc_error_now_at)" = "2028-01-04 08:00:00" ] || fail "JSON now at: $(grep now_at now.json)"
grep -q '^skewadj_drift_fit_scatter_seconds 0\.[0-9]*$' now.prom || fail "no scatter gauge: $(grep scatter now.prom)"
promtool=$(command -v promtool || true)
if [ -z "$promtool" ] && prometheus=$(fetched prometheus); then promtool=$prometheus/usr/bin/promtool; fi
if [ -n "$promtool" ]; then
  "$promtool" check metrics <now.prom >promtool.out 2>&1 || fail "promtool: $(cat promtool.out)"
else
  missing promtool prometheus
fi

# --- refusals: exit 1, one line, nothing written ------------------------------
# the journal (last day, rates, hands) | the line, as a pattern
rows=(
  "60 23 15 $HANDS|No change of rate is confirmed: the factor is kept\\."
  "200 23 15 $HANDS|No change of rate is confirmed: the newest correction by hand may be a blunder or the start of one, which the next tells; the factor is kept\\."
  "120 23 23 7:0.2 60:6.5 120:0.1|No change of rate is confirmed: it rests on 4 readings, too few to tell it from one misread correction, which the next tells; the factor is kept\\."
  "260 23 15 7:1.2 21:-1.2 60:1.2 120:-1.2 200:1.2 260:-1.2|The readings scatter 0\\.[89][0-9] s about the fit, more than twice their stated noise of 0\\.42 s: the factor is kept\\."
  "320 23 230 7:0.2 21:-0.3 60:0.1 120:0.2 200:-0.2 260:0.3 320:0.1|The fitted rate, +2[23][0-9]\\.[0-9]* ppm, is beyond 200 ppm, more than any PC clock drifts: the factor is kept\\."
)
rm -f pc
"$SKEWADJ_SIM" new pc --at "2027-09-18 09:00:00.500"
for row in "${rows[@]}"; do
  IFS='|' read -r args line <<<"$row"
  # shellcheck disable=SC2086
  journal $args >skewadj.jnl
  inf >skewadj.inf
  cp skewadj.jnl before.jnl
  cp skewadj.inf before.inf
  rc=0
  "$STATUS" --apply-rate >out 2>err || rc=$?
  [ "$rc" -eq 1 ] && [ ! -s out ] && [ "$(wc -l <err)" -eq 1 ] && grep -qx "$line" err || fail "$args: exit $rc: $(cat out err)"
  cmp -s skewadj.inf before.inf && cmp -s skewadj.jnl before.jnl || fail "$args: a refusal changed the files"
  grep -q '^new rate' <("$STATUS" -n) && fail "$args: the report names the command"
done
rm skewadj.jnl
rc=0
"$STATUS" --apply-rate 2>err || rc=$?
[ "$rc" -eq 1 ] && [ "$(cat err)" = "No change of rate is confirmed: the factor is kept." ] && [ ! -e skewadj.jnl ] ||
  fail "no journal: exit $rc $(cat err)"
for args in "-n" "--json" "--output x" "--compare" "--history"; do
  rc=0
  # shellcheck disable=SC2086
  "$STATUS" --apply-rate $args >/dev/null 2>err || rc=$?
  [ "$rc" -eq 1 ] && head -1 err | grep -qx 'Option --apply-rate excludes every other option but -f.' || fail "--apply-rate $args: exit $rc"
done

# --- the new rate, after a run cut off is settled ------------------------------
# Day 261: an automatic run whose record and last line are taken back leaves
# its intent pending; the command records its step first.
# Day 260 is 2027-09-21, the file's last run that morning.
inf() {
  record '     -0.000023148148' '      0.000000000000' '          -14.000000' '09/21/2027, 08:00:00' \
    '01/04/2027, 08:00:00'
}
journal 260 23 15 $HANDS >skewadj.jnl
inf >skewadj.inf
rm -f pc
"$SKEWADJ_SIM" new pc --at "2027-09-22 08:00:00.500"
"$STATUS" >report.txt
grep -qx 'new rate: *confirmed: skewadj-status --apply-rate makes the rate since the change the factor and begins a new calibration period' report.txt ||
  fail "the report names no command: $(cat report.txt)"
cp skewadj.inf 'my year.inf'
cp skewadj.jnl 'my year.jnl'
grep -q "^new rate: *confirmed: skewadj-status -f 'my year.inf' --apply-rate makes" <("$STATUS" -n -f 'my year.inf') ||
  fail "the command for a file named: $("$STATUS" -n -f 'my year.inf' | grep '^new rate')"
clock_ppm=$("$STATUS" -n --json | json_value /dev/stdin drift_fit_clock_ppm)
"$SKEWADJ" || fail "the automatic run"
step=$(tail -1 skewadj.jnl | cut -d' ' -f4)
[ "$step" = -2 ] || fail "the run's step: $(tail -1 skewadj.jnl)"
head -n -1 skewadj.jnl >cut && mv cut skewadj.jnl
inf >skewadj.inf
tail -1 skewadj.jnl | grep -q '^intent ' || fail "no intent pending: $(tail -1 skewadj.jnl)"
"$SKEWADJ_SIM" advance pc 10s
# An intent that cannot be settled (no boot known, as on DOS): exit 6 as a
# run would end, nothing changed.
cp skewadj.jnl pending.jnl
sed -i 's/ sim-boot-[0-9]* [0-9]* 0 - auto\r$/ - - auto\r/' skewadj.jnl
cp skewadj.jnl unknown.jnl
rc=0
"$STATUS" --apply-rate >out 2>err || rc=$?
[ "$rc" -eq 6 ] && [ ! -s out ] &&
  [ "$(cat err)" = "A run cut off may or may not have moved the clocks by -2 s: run skewadj -r, then correct the clock by hand if it is off." ] ||
  fail "an unknown step: exit $rc $(cat out err)"
inf | cmp -s - skewadj.inf && cmp -s skewadj.jnl unknown.jnl || fail "an unknown step changed the files"
mv pending.jnl skewadj.jnl
rc=0
"$STATUS" --apply-rate >out 2>err || rc=$?
[ "$rc" -eq 0 ] && [ "$(cat err)" = "The step of -2 s by a run cut off is now recorded." ] || fail "apply: exit $rc $(cat err)"
tail -4 skewadj.jnl | kinds | grep -qx 'intent -2 auto,auto -2,intent +0 rate,rate +0' ||
  fail "the journal's lines: $(tail -4 skewadj.jnl)"
# The file: the fitted rate's opposite as the factor, a new period from the
# RTC's reading, the 18 s since the settled step (moved by its -2 s) at the old factor carried
# as the residue and its opposite as the total, in the bytes skewadj writes;
# the same in the intent and the rate line, which adopts one rate ("- -").
rate_line=$(tail -1 skewadj.jnl | tr -d '\r' | cut -d' ' -f1-9)
[ "$(tail -1 skewadj.jnl | tr -d '\r' | cut -d' ' -f14-)" = "- -" ] && [ "$(tail -2 skewadj.jnl | head -1 | tr -d '\r' | cut -d' ' -f15-)" = "- -" ] ||
  fail "the rates of one rate adopted: $(tail -2 skewadj.jnl)"
read -r _ date time _ factor residue total runs auto <<<"$rate_line"
[ "$(tail -2 skewadj.jnl | head -1 | cut -d' ' -f1-9 | sed 's/^intent/rate/')" = "$rate_line" ] ||
  fail "the intent is not the rate line's: $(tail -2 skewadj.jnl)"
awk -v f="$factor" -v p="$clock_ppm" 'BEGIN { exit !((f * 1e6 + p) ^ 2 < 1e-12) }' || fail "factor $factor for $clock_ppm ppm"
[[ $time == 08:00:1[0-9].[0-9][0-9][0-9] ]] || fail "the reading: $rate_line"
awk -v r="$residue" -v t="$total" -v s="${time:6:2}" \
  'BEGIN { owed = -2.3148148e-05 * (s + 2); exit !((r - owed) ^ 2 < 1e-12 && (t + r) ^ 2 < 1e-12) }' ||
  fail "the owed seconds carried: $rate_line"
[ "$runs $auto" = "$(tail -3 skewadj.jnl | head -1 | cut -d' ' -f8,9 | tr -d '\r')" ] || fail "totals: $rate_line"
when=$(awk -v d="$date" -v t="${time%.*}" 'BEGIN { split(d, a, "-"); printf "%s/%s/%s, %s", a[2], a[3], a[1], t }')
# the numbers as the rate line wrote them, in the file's own conversion (its
# trailing zeros kept), right-aligned to 20 characters
record "$(printf '%20s' "$factor")" "$(printf '%20s' "$residue")" "$(printf '%20s' "$total")" "$when" "$when" |
  cmp -s - skewadj.inf || fail "the file: $(od -c skewadj.inf | head)"
grep -qx "adjustment factor: $factor (the RTC gains 1\.[23][0-9]* s a day, +1[45]\.[0-9]* ppm)" out &&
  grep -qx "               was -2.314814800000e-05 (the RTC gains 2.000 s a day, +23.148 ppm)" out &&
  grep -qx "fitted rate: *gains 1\.[23][0-9]* +/- 0\.[0-9]* s a day (+1[45]\.[0-9]* +/- 0\.[0-9]* ppm), since about 2027-0[67]-[0-9]*" out &&
  grep -qx "calibration start: $date ${time%.*} (was 2027-01-04 08:00:00)" out &&
  grep -qx "owed now: *-0\.000 s by the old factor, carried to the next automatic run" out &&
  grep -qx "rtc error now: *[-+][0-9]*\.[0-9][0-9] +/- 0\.[0-9][0-9] s (the RTC \(ahead\|behind\))" out ||
  fail "what it told: $(cat out)"
# The correction to make is told only where the error now, less what the
# next run steps, is beyond half a second.
error_now=$(sed -n 's/^rtc error now: *\([-+][0-9.]*\) .*/\1/p' out)
owed_now=$(sed -n 's/^owed now: *\([-+]\{0,1\}[0-9.]*\) .*/\1/p' out)
if awk -v e="$error_now" -v o="$owed_now" 'BEGIN { r = e + o; exit !((r > 0.5 || r < -0.5) && (e >= 0.5 || e <= -0.5)) }'; then
  grep -qx "correct it: *skewadj [-+][0-9]* now, a setting: the owed seconds are then not stepped" out ||
    fail "no correction told for $error_now s: $(cat out)"
elif grep -q '^correct it:' out; then
  fail "a correction told for $error_now s: $(cat out)"
fi
# The history begins again at the new rate; the command is refused now.
grep -qx 'drift fit: *too few corrections by hand to fit: 0 since the new rate, two are needed' <("$STATUS" -n) ||
  fail "after: $("$STATUS" -n | grep '^drift')"
# The factor's basis is the fit it came from, not the new period's seconds.
grep -qx "factor basis: *the rate fitted when it was put into the file on $date: +/-0\.1[0-9][0-9] ppm (+/-0\.01[0-9] s a day), over [67] readings and 2[0-9][0-9]\.[0-9] days" \
  <("$STATUS" -n) || fail "the basis after: $("$STATUS" -n | grep '^factor basis')"
cp skewadj.inf adopted.inf
cp skewadj.jnl adopted.jnl
# Cut off between the file's write and the rate line, or before the file's
# write: the report never offers the rate the file holds already, and the
# next call or run settles the intent by what the file holds.
# the file | the journal's lines after the settlement | what the settler said
rows=("adopted.inf|intent +0 rate,rate +0|The new rate put into the file by a run cut off is now recorded."
  "inf|intent +0 rate,undone +0 rate|")
for settler in status skewadj; do
  for row in "${rows[@]}"; do
    IFS='|' read -r held lines said <<<"$row"
    head -n -1 adopted.jnl >skewadj.jnl
    at=$(wc -l <skewadj.jnl)
    if [ "$held" = inf ]; then inf >skewadj.inf; else cp "$held" skewadj.inf; fi
    cp skewadj.inf held.inf
    "$STATUS" -n >report.txt
    if [ "$held" = inf ]; then
      grep -q '^new rate: *confirmed' report.txt || fail "$held: the rate not adopted is not offered"
    else
      grep -q '^new rate' report.txt && fail "$held: the rate already adopted is offered: $(grep '^new rate' report.txt)"
      grep -q '^drift fit: .*; agrees with the factor$' report.txt || fail "$held: $(grep '^drift fit' report.txt)"
    fi
    rc=0
    if [ $settler = status ]; then "$STATUS" --apply-rate >out 2>err || rc=$?; else "$SKEWADJ" >out 2>err || rc=$?; fi
    [ "$(head -1 err)" = "$said" ] || [ -z "$said" ] || fail "$settler $held: $(cat err)"
    [ -z "$said" ] && [ $settler = status ] && [ -s err ] && fail "$settler $held: $(cat err)"
    tail -n +"$at" skewadj.jnl | head -2 | kinds | grep -qx "$lines" ||
      fail "$settler $held: $(tail -3 skewadj.jnl)"
    if [ $settler = status ] && [ "$held" = inf ]; then
      [ "$rc" -eq 0 ] && tail -1 skewadj.jnl | grep -q '^rate ' || fail "$settler $held: not adopted after: exit $rc"
    elif [ $settler = status ]; then
      [ "$rc" -eq 1 ] && grep -qx 'No change of rate is confirmed: the factor is kept\.' err && cmp -s skewadj.inf held.inf ||
        fail "$settler $held: exit $rc, $(cat err)"
    fi
    [ "$held" = inf ] || ! grep -q '^new rate' <("$STATUS" -n) || fail "$settler $held: offered after settling"
  done
done
cp adopted.inf skewadj.inf
cp adopted.jnl skewadj.jnl
rc=0
"$STATUS" --apply-rate 2>err || rc=$?
[ "$rc" -eq 1 ] && [ "$(cat err)" = "No change of rate is confirmed: the factor is kept." ] || fail "again: exit $rc"
# The next automatic run: a day at the new factor.
"$SKEWADJ_SIM" advance pc 1d
"$SKEWADJ" || fail "the run after"
tail -1 skewadj.jnl | tr -d '\r' | cut -d' ' -f1,4,5 | grep -qx "auto -1 $factor" || fail "the run after: $(tail -1 skewadj.jnl)"
[ "$(head -1 skewadj.inf | tr -d ' \r')" = "$factor" ] || fail "the run after changed the factor"

# --- a damaged journal ------------------------------------------------------------
# A refusal changes no file; a rate adopted keeps every whole line, the
# damaged journal kept aside.
rm -f pc skewadj.bad
"$SKEWADJ_SIM" new pc --at "2027-09-22 08:00:00.500"
# the journal | the exit code
rows=("60 23 15 $HANDS|1" "260 23 15 $HANDS|0")
for row in "${rows[@]}"; do
  IFS='|' read -r args code <<<"$row"
  # shellcheck disable=SC2086
  journal $args >whole.jnl
  { head -3 whole.jnl; printf 'manual 2027-02-0\0 torn\r\n'; tail -n +4 whole.jnl; printf 'auto 2027-09-18 08:0'; } >skewadj.jnl
  inf >skewadj.inf
  cp skewadj.jnl before.jnl
  cp skewadj.inf before.inf
  rc=0
  "$STATUS" --apply-rate >out 2>err || rc=$?
  [ "$rc" -eq "$code" ] || fail "damaged, $args: exit $rc $(cat err)"
  if [ "$code" -eq 1 ]; then
    cmp -s skewadj.inf before.inf && cmp -s skewadj.jnl before.jnl && [ ! -e skewadj.bad ] ||
      fail "damaged, $args: a refusal changed a file"
    continue
  fi
  cmp -s skewadj.bad before.jnl || fail "damaged, $args: the damaged journal not kept aside"
  grep -qx "Journal 'skewadj.jnl' is damaged: kept as 'skewadj.bad', a new one begun." err || fail "damaged: $(cat err)"
  [ "$(head -n -2 skewadj.jnl | tail -n +2)" = "$(tail -n +2 whole.jnl)" ] || fail "damaged, $args: the whole lines not kept"
  tr -d '\r' <skewadj.jnl | tail -2 | cut -d' ' -f1 | paste -sd, | grep -qx 'intent,rate' || fail "damaged: $(tail -2 skewadj.jnl)"
  grep -q "^factor basis: *the rate fitted when it was put into the file" <("$STATUS" -n) || fail "damaged: the basis lost"
done

[ "$failures" -eq 0 ]
