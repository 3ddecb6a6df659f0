#!/usr/bin/env bash
# The demonstration's simulated year through the real programs (demo/
# fit_year.sh, seed 14): an RTC gaining 23 ppm and 15 ppm from day 180, daily
# runs, corrections by hand read to about 0.3 s, the one of day 120 5 s off.
# skewadj-status names the blunder at the first correction after it, the
# change of rate at the second, and ends the year near the true rate.
source "$(dirname "$0")/lib.sh"
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$(dirname "$SKEWADJ")" && pwd)
bash "$src/demo/fit_year.sh" "$build" year 14 || fail "the year: exit $?"

# day | a line of skewadj-status just after that day's correction
rows=(
  "200|^blunder: *2027-05-04 [0-9:]* (-[0-9]* s): off by +[456]\.[0-9] s, [0-9]* sigma: left out$"
  "200|^unconfirmed: *2027-07-23 "
  "260|^blunder: *2027-05-04 "
  "260|^rate change: *from about 2027-0[567]-[0-9]*: gains [12]\.[0-9]* .* (+2[234]\.[0-9]* .* ppm) before, gains 1\.[23][0-9]* +/- 0\.[0-9]* s a day (+1[45]\.[0-9]* +/- 0\.[0-9]* ppm) since$"
  "365|^rate change: *from about 2027-0[567]-"
)
for row in "${rows[@]}"; do
  IFS='|' read -r day pattern <<<"$row"
  grep -q "$pattern" "year/status-$day.txt" || fail "day $day: no line like $pattern in: $(cat "year/status-$day.txt")"
done
[ "$(grep -c '^blunder' year/status-365.txt)" -eq 1 ] || fail "one blunder in the year: $(cat year/status-365.txt)"

value() { sed -n "s/^  \"$2\": \"\{0,1\}\([^\",]*\)\"\{0,1\},\{0,1\}$/\1/p" "$1"; }
ppm=$(value year/status-365.json drift_fit_ppm)
sigma=$(value year/status-365.json drift_fit_uncertainty_ppm)
awk -v p="$ppm" -v s="$sigma" 'BEGIN { off = p + 15; exit !(s > 0 && s < 0.3 && off * off < 9 * s * s) }' ||
  fail "the year ends at $ppm +/- $sigma ppm, not within 3 sigma of -15"
# The error skewadj-status estimates just after the day's last run or
# correction holds the true one within 3 sigma: at day 200 too, where the
# newest correction is unconfirmed and the interval covers a blunder and a
# change of rate alike.
for day in 200 260 320 365; do
  estimate=$(value "year/status-$day.json" rtc_error_now_seconds)
  sigma=$(value "year/status-$day.json" rtc_error_now_uncertainty_seconds)
  true_error=$(awk -v d="$day" 'int($1) == d { error = $3 } END { print error }' year/true-error.txt)
  awk -v e="$estimate" -v s="$sigma" -v t="$true_error" 'BEGIN { exit !(s > 0 && (e - t) ^ 2 <= 9 * s * s) }' ||
    fail "day $day: the error now $estimate +/- $sigma s, the true one $true_error s"
done
# Each run and correction left its true error; the year's last is small.
[ "$(awk '$1 >= 365' year/true-error.txt | wc -l)" -ge 1 ] || fail "no true error at the year's end"

[ "$failures" -eq 0 ]
