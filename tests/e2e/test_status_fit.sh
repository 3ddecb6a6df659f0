#!/usr/bin/env bash
# skewadj-status's drift fitted over a journal written here by hand: a year
# whose RTC gains 23 ppm and then 15 ppm from day 180, with one reading off by
# 5 s; the blunder named at the next correction, the change at the second
# after it; the fit in the three forms, the history table and the picture;
# too few corrections, no journal, a journal of another version, a torn last
# line, a new install, a setting, hour steps, and the journal's path.
source "$(dirname "$0")/lib.sh"
STATUS=${SKEWADJ_STATUS:-$(dirname "$SKEWADJ_SIM")/skewadj-status}
export SKEWADJ_MACHINE=sim:$work/nowhere

# year LAST_DAY HAND... : the journal of a clock gaining 23 ppm,
# then 15 ppm from day 180 (year_journal.sh).
source "$(dirname "$0")/year_journal.sh"
year() { journal "$1" 23 15 "${@:2}"; }
HANDS="7:0.2 21:-0.3 60:0.1 120:5.2 200:-0.2 260:0.3 320:-0.1"
# An information file as the journal's year leaves it: the factor of 23 ppm.
record '     -0.000023148148' '      0.000000000000' '          -14.000000' '01/11/2027, 08:00:00' \
  '01/04/2027, 08:00:00' >skewadj.inf
status() { "$STATUS" -n "$@"; }
# make test's verdict on a tool a test needs (tests/support/needs.sh, by way
# of lib.sh), or the same where it is not at hand: a missing tool fails.
if ! declare -F missing >/dev/null; then
  missing() { echo "FAIL: needs package $2, which make test installs"; exit 1; }
  fetched() { [ -d "${SKEWADJ_TEST_DEPS:-}/$1" ] && printf '%s\n' "$SKEWADJ_TEST_DEPS/$1"; }
fi
json_value() { sed -n "s/^  \"$2\": \"\{0,1\}\([^\",]*\)\"\{0,1\},\{0,1\}$/\1/p" "$1"; }

# --- the year, told at each correction from the blunder on ------------------
# last day | lines expected in the report
rows=(
  "60|^drift fit: *the RTC gains 1\.9[0-9]* +/- 0\.[0-9]* s a day (+2[23]\.[0-9]* +/- 0\.[0-9]* ppm), over 4 of 4 readings (the install, 3 corrections by hand); agrees with the factor$"
  "120|^unconfirmed: *2027-05-04 08:00:00 ([-+][0-9]* s): off by +[56]\.[0-9] s, [0-9]* sigma: left out; a blunder, or a change"
  "200|^blunder: *2027-05-04 08:00:00 ([-+][0-9]* s): off by +[56]\.[0-9] s, [0-9]* sigma: left out$"
  "200|^unconfirmed: *2027-07-23 08:00:00 .* off by -1[0-9]\.[0-9] s,"
  "200|^drift fit: *the RTC gains \(1\.9\|2\.0\)[0-9]* .*(+2[23]\.[0-9]* .*over 4 of 6 readings (the install, 5 corrections by hand)"
  "260|^blunder: *2027-05-04 08:00:00 ([-+][0-9]* s): off by +[56]\.[0-9] s"
  "260|^rate change: *from about 2027-0[67]-[0-9]*: gains 1\.9[0-9]* +/- .* (+2[23]\.[0-9]* +/- .* ppm) before, gains 1\.[23][0-9]* +/- 0\.[0-9]* s a day (+1[45]\.[0-9]* +/- 0\.[0-9]* ppm) since$"
  "260|^drift fit: *the RTC gains 1\.[23][0-9]* +/- 0\.[0-9]* s a day (+1[45]\.[0-9]* +/- 0\.[0-9]* ppm), over 6 of 7 readings (the install, 6 corrections by hand); disagrees with the factor$"
  "365|^drift fit: *the RTC gains 1\.[23][0-9]* +/- 0\.0[0-9]* s a day (+1[45]\.[0-9]* +/- 0\.0[0-9]* ppm), over 7 of 8 readings"
  "365|^fit noise: *0\.42 s a correction assumed (a reading to 0\.3 s, whole-second rounding 0\.29 s)"
  "365|^journal unread: *0 lines$"
)
for row in "${rows[@]}"; do
  IFS='|' read -r last pattern <<<"$row"
  year "$last" $HANDS >skewadj.jnl
  status >report.txt || fail "day $last: exit $?"
  grep -q "$pattern" report.txt || fail "day $last: no line like $pattern in: $(cat report.txt)"
done
grep -q '^factor basis' report.txt && fail "the fit did not replace the factor basis: $(cat report.txt)"
grep -q '^ *+[0-9]* s |.*o' report.txt || fail "no plot in the report: $(cat report.txt)"
[ "$(grep -c '^unconfirmed\|^blunder' report.txt)" -eq 1 ] || fail "a year with one blunder: $(cat report.txt)"

# The same year without the blunder: nothing left out; with a steady drift
# and the same readings: no change of rate either.
year 365 "${HANDS/120:5.2/120:0.2}" >skewadj.jnl
status >report.txt
grep -q '^blunder\|^unconfirmed' report.txt && fail "a blunder without one: $(cat report.txt)"
grep -q '^rate change' report.txt || fail "no rate change: $(cat report.txt)"

# --- JSON and Prometheus carry the same ---------------------------------------
year 365 $HANDS >skewadj.jnl
status --json >fit.json || fail "--json: exit $?"
[ "$(json_value fit.json drift_fit)" = fitted ] || fail "JSON state: $(cat fit.json)"
[ "$(json_value fit.json rate_change)" = true ] || fail "JSON rate change: $(cat fit.json)"
[ "$(json_value fit.json corrections_manual)" = 7 ] || fail "JSON manual count: $(cat fit.json)"
[ "$(json_value fit.json journal_lines_unread)" = 0 ] || fail "JSON lines unread: $(cat fit.json)"
grep -q '^  "blunders": \[{"date": "2027-05-04 08:00:00", "step_seconds": -[0-9]*, "off_seconds": [56]\.[0-9]*, "sigmas": [0-9.]*}\],$' fit.json ||
  fail "JSON blunders: $(grep blunders fit.json)"
ppm=$(json_value fit.json drift_fit_ppm)
ratio=$(json_value fit.json drift_fit_ratio)
awk -v p="$ppm" -v r="$ratio" 'BEGIN { exit !(p < -14.5 && p > -15.5 && (r * 1e6 - p) ^ 2 < 1e-12) }' ||
  fail "JSON fit $ppm ppm, ratio $ratio"
if command -v python3 >/dev/null; then
  python3 -m json.tool fit.json >/dev/null || fail "not JSON: $(cat fit.json)"
else
  missing python3 python3
fi

status --prometheus >fit.prom || fail "--prometheus: exit $?"
# metric | value
rows=(
  "skewadj_drift_fit_ratio|$ratio"
  "skewadj_drift_fit_blunder|1"
  "skewadj_drift_fit_rate_change|1"
  "skewadj_drift_fit_unconfirmed|0"
  "skewadj_drift_fit_disagrees|1"
  'skewadj_corrections_total{kind="manual"}|7'
  "skewadj_journal_lines_unread|0"
)
for row in "${rows[@]}"; do
  IFS='|' read -r metric value <<<"$row"
  grep -qxF "$metric $value" fit.prom || fail "metric $metric: $(grep -F "$metric" fit.prom)"
done
grep -q '^skewadj_drift_fit_uncertainty_ratio [0-9.e-]*$' fit.prom || fail "no uncertainty: $(cat fit.prom)"
promtool=$(command -v promtool || true)
if [ -z "$promtool" ] && prometheus=$(fetched prometheus); then promtool=$prometheus/usr/bin/promtool; fi
if [ -z "$promtool" ] && [ -x "$(dirname "$SKEWADJ")/test-tools/promtool" ]; then
  promtool=$(dirname "$SKEWADJ")/test-tools/promtool
fi
if [ -n "$promtool" ]; then
  "$promtool" check metrics <fit.prom >promtool.out 2>&1 || fail "promtool: $(cat promtool.out)"
  # The alerting rules shipped beside the drop-in: valid, right on their
  # recorded series, and on no metric skewadj-status does not write.
  src=$(cd "$(dirname "$0")/../.." && pwd)
  cp "$src/contrib/systemd/skewadj-alerts.yml" "$src/tests/prometheus/skewadj-alerts.test.yml" .
  "$promtool" check rules skewadj-alerts.yml >promtool.out 2>&1 || fail "rules: $(cat promtool.out)"
  "$promtool" test rules skewadj-alerts.test.yml >promtool.out 2>&1 || fail "rules tests: $(cat promtool.out)"
  for metric in $(grep -o 'skewadj_[a-z_]*' skewadj-alerts.yml | sort -u); do
    grep -q "^$metric[ {]" fit.prom || fail "the rules use $metric, which skewadj-status does not write"
  done
else
  missing promtool prometheus
fi

# --- the history table and the picture ---------------------------------------
status --history >history.txt || fail "--history: exit $?"
[ "$(grep -c '  hand ' history.txt)" -eq 7 ] && [ "$(grep -c '  install ' history.txt)" -eq 1 ] || fail "history hand rows: $(grep hand history.txt)"
[ "$(grep -c '  auto ' history.txt)" -eq "$(grep -c '^auto ' skewadj.jnl)" ] || fail "history auto rows"
grep -q '^2027-05-04 08:00:00  hand *-[0-9]* *+[0-9.]* *+[56]\.[0-9]* *blunder, [0-9]* sigma$' history.txt ||
  fail "history blunder row: $(grep 2027-05-04 history.txt)"
grep -q '^2027-0[67]-[0-9 :]*  rate change (fitted)$' history.txt || fail "history change row"
grep -q ' $' history.txt && fail "history lines end in blanks"
status --svg >history.svg || fail "--svg: exit $?"
if command -v rsvg-convert >/dev/null; then
  rsvg-convert -o history.png history.svg 2>err && [ -s history.png ] && [ ! -s err ] || fail "the SVG does not render: $(cat err)"
else
  missing svg librsvg2-bin
fi
for words in 'blunder 2027-05-04' 'rate change, about 2027-0[67]-[0-9]*: gains 1\.9[0-9], then 1\.[23][0-9] s a day' 'Jan 2028' \
  'uncorrected error, seconds' "How far off the real-time clock was and is, after skewadj's steps" "the clock's error, seconds" \
  'now 2028-01-04: [-+][0-9.]* +/- [0-9.]* s' 'the RTC gains 1\.[23][0-9]* +/- '; do
  grep -q "$words" history.svg || fail "the picture lacks '$words'"
done
"$STATUS" -n --svg --output out.svg && cmp -s out.svg history.svg || fail "--svg --output"

# --- what cannot be fitted, and journals of other shapes ---------------------
rm skewadj.jnl
status >report.txt
grep -qx 'drift fit: *no journal, skewadj.jnl: nothing to fit' report.txt || fail "no journal: $(cat report.txt)"
grep -q '^factor basis' report.txt || fail "no journal: the factor basis is gone"
grep -q 'skewadj_drift\|skewadj_corrections\|skewadj_journal' <(status --prometheus) && fail "metrics of a fit without a journal"
[ "$(status --json | json_value /dev/stdin drift_fit)" = no_journal ] || fail "no journal in JSON"
[ "$(status --json | json_value /dev/stdin journal_lines_unread)" = null ] || fail "lines unread without a journal"
grep -q '^journal unread' report.txt && fail "lines unread without a journal: $(cat report.txt)"
# A journal whose read fails (a directory opens, and its read fails) is told
# as one that cannot be read, not as an empty or short one.
mkdir skewadj.jnl
status >report.txt
grep -qx 'drift fit: *the journal skewadj.jnl cannot be read: nothing to fit' report.txt ||
  fail "a journal that cannot be read: $(cat report.txt)"
[ "$(status --json | json_value /dev/stdin drift_fit)" = unreadable_journal ] || fail "a journal that cannot be read in JSON"
rmdir skewadj.jnl

year 30 7:0.2 >skewadj.jnl
status >report.txt
grep -qx 'drift fit: *too few corrections by hand to fit: 1 since the install, two are needed' report.txt &&
  grep -qx 'journal unread: *0 lines' report.txt || fail "one correction: $(cat report.txt)"
if command -v rsvg-convert >/dev/null; then status --svg | rsvg-convert -o few.png || fail "the picture of too few does not render"; fi

printf 'skewadj journal 3\r\n' >skewadj.jnl
grep -qx 'drift fit: *the journal skewadj.jnl is not one this version reads' <(status) || fail "version 3"

# A line out of its form, one holding a NUL and a torn last line are left out
# and counted in every form of the report, unknown kinds passed over
# uncounted; hour steps are no drift; a new install starts the history
# again.
year 365 $HANDS >year.jnl
{ cat year.jnl; printf 'rtcnote 2028-01-05 08:00:00.000 +0 - - - 358 +0\r\n'
  printf 'auto 2028-01-05 09:00:00.000 +1 not a line\r\n'
  printf 'manual 2028-01-05 10:00:00.000 -40 -2.3e-05 0 0 358 +0\000\r\n'; printf 'manual 2028-01-06 08:00:00.000 -40'; } >skewadj.jnl
status --json >torn.json
[ "$(json_value torn.json drift_fit_ppm)" = "$ppm" ] || fail "a torn line changed the fit: $(json_value torn.json drift_fit_ppm), not $ppm"
[ "$(json_value torn.json journal_lines_unread)" = 3 ] || fail "JSON lines unread: $(grep unread torn.json)"
grep -qx 'skewadj_journal_lines_unread 3' <(status --prometheus) || fail "metric lines unread: $(status --prometheus | grep unread)"
grep -qx 'journal unread: *3 lines damaged or cut short, left out of the history' <(status) || fail "lines unread: $(status)"
grep -qx 'journal unread: 3 lines damaged or cut short, left out of the history' <(status --history) ||
  fail "history lines unread: $(status --history | head -5)"
{ cat year.jnl; printf 'manual 2028-01-06 08:00:00.000 -40'; } >skewadj.jnl
grep -qx 'journal unread: *1 line damaged or cut short, left out of the history' <(status) || fail "one line unread: $(status)"
awk '/^manual/ && !seen { print "hour " $2 " 01:00:00.000 +3600 - - - " $(NF-1) " " $NF "\r"; seen = 1 } { print }' year.jnl >skewadj.jnl
[ "$(status --json | json_value /dev/stdin drift_fit_ppm)" = "$ppm" ] || fail "an hour step counted as drift"
{ printf 'skewadj journal 1\r\ninstall 2026-01-05 08:00:00.000 +0 0 0 0 0 +0\r\n'
  printf 'manual 2026-03-05 08:00:00.000 -900 -0.0001 0 -900 0 +0\r\n'
  printf 'manual 2026-05-05 08:00:00.000 -800 -0.0001 0 -900 0 +0\r\n'
  tail -n +2 year.jnl | sed 's/$/\r/; s/\r\r$/\r/'; } >skewadj.jnl
[ "$(status --json | json_value /dev/stdin drift_fit_ppm)" = "$ppm" ] || fail "a history before the install was fitted"
# A setting begins the history again as an install does: the clock set right,
# however far it stepped, and no reading of drift.
{ printf 'skewadj journal 1\r\ninstall 2026-01-05 08:00:00.000 +0 0 0 0 0 +0\r\n'
  printf 'manual 2026-03-05 08:00:00.000 -900 -0.0001 0 -900 0 +0\r\n'
  sed -n '2s/^install \([^ ]* [^ ]*\) +0 /setting \1 +3600 /p' year.jnl
  tail -n +3 year.jnl; } >skewadj.jnl
[ "$(status --json | json_value /dev/stdin drift_fit_ppm)" = "$ppm" ] || fail "a history before a setting was fitted"
grep -q '^drift fit: .*over 7 of 8 readings (the setting, 7 corrections by hand)' <(status) || fail "setting: $(status | grep '^drift')"
status --history >history.txt
[ "$(grep -c '^2027-01-04 08:00:00  setting  *+3600  *+0.00 ' history.txt)" -eq 1 ] && ! grep -q '  install ' history.txt ||
  fail "setting in the history: $(head -3 history.txt)"
head -4 skewadj.jnl >few.jnl && mv few.jnl skewadj.jnl
grep -qx 'drift fit: *too few corrections by hand to fit: 0 since the setting, two are needed' <(status) ||
  fail "setting, nothing since: $(status | grep '^drift')"

# A journal far longer than one folded at its bound: the newest 200 readings
# are fitted. A path with a backslash is escaped in JSON.
awk 'BEGIN { printf "skewadj journal 1\r\ninstall 2020-01-01 08:00:00.000 +0 0 0 0 0 +0\r\n"
             for (i = 1; i <= 3000; i++) printf "manual %s -2 -2.3e-05 0 0 0 +0\r\n", strftime("%Y-%m-%d %H:%M:%S.000", 1577865600 + i * 86400, 1) }' >skewadj.jnl
status >report.txt || fail "a long journal: exit $?"
grep -q '^drift fit: *the RTC gains 2\.00[01] +/- 0\.[0-9]* s a day (+23\.160 +/- 0\.[0-9]* ppm), over 200 of 200 readings' report.txt || fail "a long journal: $(grep '^drift' report.txt)"
cp skewadj.inf 'back\slash.inf'
cp year.jnl 'back\slash.jnl'
status -f 'back\slash.inf' --json >slash.json
grep -qF '"journal": "back\\slash.jnl",' slash.json && { ! command -v python3 >/dev/null || python3 -m json.tool slash.json >/dev/null; } ||
  fail "a path with a backslash in JSON: $(grep journal slash.json)"

# The journal's path: the information file's extension replaced.
mkdir -p DOS plain
cp skewadj.inf DOS/SKEWADJ.INF
cp skewadj.inf plain/skewadj
# file | journal
rows=("DOS/SKEWADJ.INF|DOS/SKEWADJ.JNL" "plain/skewadj|plain/skewadj.jnl" "skewadj.inf|skewadj.jnl")
for row in "${rows[@]}"; do
  IFS='|' read -r file expected <<<"$row"
  [ "$(status -f "$file" --json | json_value /dev/stdin journal)" = "$expected" ] || fail "journal of $file"
done

[ "$failures" -eq 0 ]
