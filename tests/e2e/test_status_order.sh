#!/usr/bin/env bash
# Lines of the journal out of time order are told, with their reason, in
# the three reports, and left out of the fit: the fit is the one over the
# journal without them. An RTC stepped back an hour, or set back by other
# means before a setting that puts it right, is in order.
source "$(dirname "$0")/lib.sh"
STATUS=${SKEWADJ_STATUS:-$(dirname "$SKEWADJ_SIM")/skewadj-status}
export SKEWADJ_MACHINE=sim:$work/nowhere
source "$(dirname "$0")/year_journal.sh"
json_value() { sed -n "s/^  \"$2\": \"\{0,1\}\([^\",]*\)\"\{0,1\},\{0,1\}$/\1/p" "$1"; }
record '     -0.000023000000' '      0.000000000000' '          -14.000000' '01/11/2027, 08:00:00' \
  '01/04/2027, 08:00:00' >skewadj.inf
# 70 days of a clock gaining 23 ppm, corrected by hand on days 7, 21, 40 and
# 60; line 38 is the correction of day 40, line 45 the run of day 46.
journal 70 23 23 7:0.2 21:-0.7 40:0.8 60:0.6 >base.jnl

# Lines put after a line of the base; a line marked ! is the one out of
# order, which the fit must leave out.
put_after() { awk -v at="$1" -v lines="$2" '{ print } NR == at { n = split(lines, list, ";"); for (i = 1; i <= n; i++) printf "%s\r\n", list[i] }' base.jnl; }
# An hour step back after line 38: the lines after it read an hour earlier.
hour_back() {
  awk 'NR == 39 { printf "hour 2027-02-13 09:00:00.000 -3600 - - - 33 -66\r\n" }
       NR > 38 { sub(/ 08:00:00\.000 /, " 07:00:00.000 ") } { print }' base.jnl
}
# case | its journal | journal unread | damaged | out of order
rows=(
  "manual before the setting before it|put_after 38 'setting 2027-02-13 09:00:00.000 +30 -2.3e-05 0 0 33 -66;!manual 2027-02-01 08:00:00.000 -3 -2.3e-05 0 0 33 -66'|1 line out of time order, left out of the history|0|1"
  "a setting dated 9999-12-31|put_after 38 '!setting 9999-12-31 08:00:00.000 +30 -2.3e-05 0 0 33 -66'|1 line out of time order, left out of the history|0|1"
  "a run dated ten days back|put_after 45 '!auto 2027-02-10 08:00:00.000 -2 -2.3e-05 0.1 0 40 -80'|1 line out of time order, left out of the history|0|1"
  "a correction by hand dated after the run after it|put_after 45 '!manual 2027-03-20 08:00:00.000 -3 -2.3e-05 0 0 39 -78'|1 line out of time order, left out of the history|0|1"
  "an hour step back|hour_back|0 lines|0|0"
  "a run seconds after a correction by hand that set the clock back|put_after 38 'manual 2027-02-13 09:00:00.000 -30 -2.3e-05 0 0 33 -66;auto 2027-02-13 08:59:40.000 +0 -2.3e-05 0 0 33 -66'|0 lines|0|0"
  "a clock set a day back by other means, then set right|put_after 38 'setting 2027-02-12 08:00:00.000 +86400 -2.3e-05 0 0 33 -66'|0 lines|0|0"
  "damage and a line out of order|put_after 45 '!setting 9999-12-31 08:00:00.000 +30 -2.3e-05 0 0 39 -78;auto 2027-02-21 08:00'|2 lines: 1 damaged or cut short, 1 out of time order, left out of the history|1|1"
)
for row in "${rows[@]}"; do
  IFS='|' read -r name make want damaged disordered <<<"$row"
  eval "$make" >made.jnl
  sed 's/^!//' made.jnl >skewadj.jnl
  "$STATUS" -n >report.txt
  "$STATUS" -n --json >case.json
  "$STATUS" -n --prometheus >case.prom
  grep -qx "journal unread: *$want" report.txt || fail "$name: $(grep unread report.txt)"
  total=$((damaged + disordered))
  [ "$(json_value case.json journal_lines_unread)" = "$total" ] &&
    grep -qx "  \"journal_lines_unread_by_reason\": {\"damaged\": $damaged, \"out_of_order\": $disordered}," case.json ||
    fail "$name: JSON $(grep unread case.json)"
  grep -qx "skewadj_journal_lines_unread $total" case.prom &&
    grep -qx "skewadj_journal_lines_unread_by_reason{reason=\"damaged\"} $damaged" case.prom &&
    grep -qx "skewadj_journal_lines_unread_by_reason{reason=\"out_of_order\"} $disordered" case.prom ||
    fail "$name: metrics $(grep unread case.prom)"
  # The fit is the one over the journal without the lines out of order.
  grep -v '^!' made.jnl >skewadj.jnl
  "$STATUS" -n --json >without.json
  for key in drift_fit drift_fit_readings drift_fit_ppm drift_fit_uncertainty_ppm corrections_manual; do
    [ "$(json_value case.json $key)" = "$(json_value without.json $key)" ] ||
      fail "$name: $key $(json_value case.json $key), without the lines out of order $(json_value without.json $key)"
  done
done
# The hour step back and the setting by other means keep every reading.
hour_back >skewadj.jnl
[ "$("$STATUS" -n --json | json_value /dev/stdin drift_fit_readings)" = 5 ] || fail "the hour step back: readings lost"

[ "$failures" -eq 0 ]
