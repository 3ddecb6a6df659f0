#!/usr/bin/env bash
# A clock set wrong elsewhere is named as a setting, not learned as drift: on
# simulated PCs (setting_elsewhere_year.sh), an RTC set seconds off a day or
# a month before the correction by hand that finds them is told as maybe set
# wrong at that correction and as set wrong at the next, whose reading
# continues the line; the readings before keep their standing; the report,
# JSON, metrics and --history say so; --apply-rate restores the rate the
# setting displaced, and the corrections by hand after it are within 2 s a
# month. A
# change of rate gathering the same seconds over the same month is still a
# change, with no setting named and no rate offered back.
YEAR=$(cd "$(dirname "$0")" && pwd)/setting_elsewhere_year.sh
source "$(dirname "$0")/lib.sh"
BUILD=$(cd "$(dirname "$SKEWADJ")" && pwd)
json_value() { sed -n "s/^  \"$2\": \"\{0,1\}\([^\",]*\)\"\{0,1\},\{0,1\}$/\1/p" "$1"; }

# way rate seconds gap find | the date of the correction that finds it, the
# correction the fit names (a regular expression: over a long gap the step
# is known as well as the rate is), the factor restored (ppm, to 0.5), and
# the seconds told at the finding correction, off the line drawn out from the
# readings before (none: too few for a change of rate not to gather them)
rows=(
  "set 23 300 1 61;2027-03-06;-(299|300|301);-23;-(29[0-9]|30[0-9])"
  "set 60 30 1 61;2027-03-06;-(29|30|31);-60;"
  "set -60 -3000 30 300;2027-10-31;\\+(29[89][0-9]|30[01][0-9]);60;\\+(29[0-9][0-9]|30[0-9][0-9])"
  "change 23 300 30 61;;;;"
)
seed=0
for row in "${rows[@]}"; do
  IFS=';' read -r year date seconds factor found <<<"$row"
  read -r way rate size gap find <<<"$year"
  seed=$((seed + 1))
  dir=$work/$seed
  if ! bash "$YEAR" "$BUILD" "$dir" "$rate" "$size" "$gap" "$find" "$way" "$seed" >/dev/null; then
    fail "$year: the year ran"
    continue
  fi
  read -r named offered applied next <"$dir/result"
  first=$dir/confirmed.1
  if [ "$way" = change ]; then
    [ "$named" = change ] || fail "$year: named $named: $(grep -E '^(rate change|setting elsewhere)' "$first.txt")"
    grep -q '^setting elsewhere:' "$first.txt" && fail "$year: a setting named: $(grep '^setting elsewhere' "$first.txt")"
    grep -q '^new rate: *restore:' "$first.txt" && fail "$year: the rate offered back"
    [ "$(json_value "$first.json" set_wrong)" = false ] || fail "$year: JSON set_wrong $(json_value "$first.json" set_wrong)"
    continue
  fi
  if [ -z "$found" ]; then
    # 30 s over the 40 days since the reading before: as likely a change of 9 ppm
    grep -q '^setting elsewhere:' "$dir/found.txt" && fail "$year: at the finding correction: $(grep '^setting elsewhere' "$dir/found.txt")"
  else
    grep -Eq "^setting elsewhere: *unconfirmed: the clock may have been set wrong before $date \\(${found} s\\), which the next correction tells$" "$dir/found.txt" ||
      fail "$year: at the finding correction: $(grep '^setting elsewhere' "$dir/found.txt")"
  fi
  grep -Eq "^setting elsewhere: *the clock was set wrong before $date: ${seconds} s taken as a setting$" "$first.txt" ||
    fail "$year: at the next: $(grep '^setting elsewhere' "$first.txt")"
  grep -Eq '^(blunder|unconfirmed|rate change):' "$first.txt" && fail "$year: $(grep -E '^(blunder|unconfirmed|rate change):' "$first.txt")"
  grep -q '^new rate: *restore: skewadj-status --apply-rate makes the fitted rate, which the wrong setting displaced, the factor again' "$first.txt" ||
    fail "$year: offer $(grep '^new rate' "$first.txt")"
  # the readings before it used, the one that found it marked
  awk '$3 == "hand" || $3 == "install"' "$first.history" | grep -q 'blunder' && fail "$year: --history $(grep blunder "$first.history")"
  grep -Eq "^$date .* set wrong before it: ${seconds} s$" "$first.history" || fail "$year: --history $(grep "^$date" "$first.history")"
  [ "$(json_value "$first.json" set_wrong)" = true ] || fail "$year: JSON set_wrong"
  [ "$(json_value "$first.json" set_wrong_before)" = "$date" ] || fail "$year: JSON set_wrong_before"
  json_value "$first.json" set_wrong_seconds | grep -Eqx -- "${seconds#\\}" || fail "$year: JSON set_wrong_seconds"
  [ "$(json_value "$first.json" rate_restores_displaced)" = true ] || fail "$year: JSON rate_restores_displaced"
  grep -qx 'skewadj_drift_fit_set_wrong 1' "$first.prom" || fail "$year: metrics"
  grep -Eqx "skewadj_drift_fit_set_wrong_seconds ${seconds#\\}" "$first.prom" || fail "$year: metrics seconds"
  [ "$offered" = 1 ] && [ "$applied" = 1 ] || fail "$year: offered $offered applied $applied"
  grep -q "^fitted rate: .*, before and since the wrong setting found $date$" "$dir/applied.txt" || fail "$year: $(cat "$dir/applied.txt")"
  awk -v want="$factor" 'NR == 1 { exit !(($3 * 1e6 - want) ^ 2 < 0.25) }' "$dir/applied.txt" ||
    fail "$year: the factor $(head -1 "$dir/applied.txt")"
  [ -n "$next" ] || fail "$year: no correction after the command"
  # no more than 2 s a month since the last correction made
  for each in $next; do
    awk -v each="$each" 'BEGIN { split(each, part, "@"); months = part[2] / 30; if (months < 1) months = 1
      exit !(part[1] <= 2 * months && -part[1] <= 2 * months) }' || fail "$year: corrections after the command: $next"
  done
done

[ "$failures" -eq 0 ]
