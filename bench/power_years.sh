#!/usr/bin/env bash
# The figures of PCs that are switched off: years FIRST to LAST of KIND
# (bench/power_year.sh, plans from bench/power_plan.awk), JOBS at a time,
# every year counted, the offered rate adopted or not. Prints a line a year
# (KEEP=FILE keeps them) and the table. A benchmark, not a test.
#
#   bench/power_years.sh KIND [LAST] [JOBS] [FIRST]    (defaults 300, 8, 1)
#
# CHECKS=random|suggested, VARIANT=fixed|broad, ONE_RATE=yes and SHUTDOWN=no
# as in bench/power_year.sh; BUILD=DIR (default ./build). WORK=DIR keeps the
# years there (made anew unless RESUME=yes, which runs only the years not
# finished there; default a directory in /dev/shm, removed at the
# end: the simulated PC syncs its state at every run, which a disk makes
# slow); TABLE=FILE prints the table of an earlier KEEP and runs nothing;
# COMPARE=FILE (a KEEP of the same seeds and kind with ONE_RATE=yes) adds the
# years worse than their own one-rate run. A desktop year takes about 20 s.
#
# Rows: the rate's interval in the report after the year's last correction
# by hand that had a fit, against the true average rate over the fit's span
# (the one rate; each of the two where the report gives two) and the report's "rtc error now" just before each correction by hand
# from the third on against the RTC's true error then; the years in which
# any report after a correction names a change of rate, or a blunder (there
# are neither in these years), and in which the year's last report does;
# the RTC's true error just after each automatic run from day 60 or the
# third correction by hand, whichever is later, to the year's end: its RMS
# over all those runs of all years, the median year's and the worst year's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=$1
last=${2:-300}
jobs=${3:-8}
first=${4:-1}
build=$(cd "${BUILD:-$root/build}" && pwd)
if [ -n "${TABLE:-}" ]; then
  work=
elif [ -n "${WORK:-}" ]; then
  work=$WORK
  [ "${RESUME:-no}" = yes ] || rm -rf "$work"
  mkdir -p "$work"
else
  work=$(mktemp -d -p /dev/shm)
  trap 'rm -rf "$work"' EXIT
fi
if [ -z "${TABLE:-}" ]; then
  for ((seed = first; seed <= last; seed++)); do
    [ "${RESUME:-no}" = yes ] && [ -s "$work/$seed/truth.txt" ] || echo "$seed"
  done | xargs -P "$jobs" -I{} sh -c 'bash "$0/bench/power_year.sh" "$1" "$2/$3" "$3" "$4" "${CHECKS:-random}" 2>"$2/$3.err" ||
    echo "seed $3: the year failed: $(tail -n 3 "$2/$3.err")" >&2' "$root" "$build" "$work" {} "$kind"
fi

member() { sed -n "s/^  \"$2\": \(.*\)$/\1/p" "$1" | sed 's/,$//; s/^"//; s/"$//'; }
fact() { sed -n "s/^$2 //p" "$1"; }
# One line a year:
#  1 seed  2 corrections by hand made  3 runs in the window  4 their sum of squares (s^2)  5 RMS  6 worst
#  7 fitted (0/1), by the report after the year's last correction that had a fit  8 its rate, gains (ppm)
#  9 its sigma  10 the true average rate over its span
#  11 predictions  12 inside 1 sigma  13 inside 2 sigma
#  14 change named in any report  15 in the last  16 blunder in any  17 in the last
#  18 rates adopted  19 two rates in that report (0/1)
#  20 running rate fitted  21 sigma  22 true  23 off rate fitted  24 sigma  25 true
#  26 a setting made elsewhere named in any report  27 --apply-rate named and refused (times)
year_line() {
  local year=$work/$1 json
  json=$year/status.json
  [ -s "$json" ] && [ -s "$year/truth.txt" ] || { echo "$1 failed"; return; }
  awk -v seed="$1" \
    -v change_end="$([ "$(member "$json" rate_change)" = true ] && echo 1 || echo 0)" \
    -v blunder_end="$(case $(member "$json" blunders) in null | "" | "[]") echo 0 ;; *) echo 1 ;; esac)" \
    -v run="$(fact "$year/truth.txt" run)" -v off="$(fact "$year/truth.txt" off)" '
    function abs(x) { return x < 0 ? -x : x }
    FILENAME ~ /plan.txt$/ && $1 != "truth" { if ($2 == "off" || $2 == "sleep") { at[++events] = $1; down[events] = 1 }
      else if ($2 == "on" || $2 == "wake") { at[++events] = $1; down[events] = 0 } }
    FILENAME ~ /refused.txt$/ { refused_count++ }
    FILENAME ~ /errors.txt$/ { n++; square += $2 * $2; if (abs($2) > worst) worst = abs($2) }
    FILENAME ~ /checks.txt$/ { made++; adopted += $7; change_any += $8; blunder_any += $9; set_wrong_any += $10
      if ($5 != "-") { predictions++; pull = abs(($4 - $5) / $6); one += pull <= 1; two_sigma += pull <= 2 }
      if ($13 != "-" && $15 != "-") { fitted = 1; to = $1; rate = $13; sigma = $14; span = $15; two = $12 == "true"
        run_fit = $16; run_sigma = $17; off_fit = $18; off_sigma = $19 } }
    END {
      # the true average rate over the fit span: the share of it the PC was off
      truth = "-"
      if (fitted) {
        from = to - span * 1000; off_time = 0; state = 0; since = 0
        for (i = 1; i <= events; i++) {
          if (at[i] > to) break
          if (down[i]) { state = 1; since = at[i] } else { if (at[i] > from) off_time += at[i] - (since > from ? since : from); state = 0 }
        }
        if (state) off_time += to - (since > from ? since : from)
        truth = sprintf("%.4f", run + (off - run) * off_time / (to - from))
      }
      printf "%s %d %d %.4f %.3f %.3f %d %s %s %s %d %d %d %d %d %d %d %d %d %s %s %.4f %s %s %.4f %d %d\n", seed, made, n, square,
        n ? sqrt(square / n) : 0, worst, fitted, fitted ? rate : "-", fitted ? sigma : "-", truth,
        predictions, one, two_sigma, (change_any > 0), change_end, (blunder_any > 0), blunder_end, adopted, two,
        fitted ? run_fit : "-", fitted ? run_sigma : "-", run, fitted ? off_fit : "-", fitted ? off_sigma : "-", off, (set_wrong_any > 0), refused_count }
  ' "$year/plan.txt" "$year/errors.txt" "$year/checks.txt" "$([ -f "$year/refused.txt" ] && echo "$year/refused.txt" || echo /dev/null)"
}
if [ -n "${TABLE:-}" ]; then cat "$TABLE"; else
  for ((seed = first; seed <= last; seed++)); do year_line "$seed"; done
fi | tee "${KEEP:-/dev/null}" | awk -v compare="${COMPARE:-}" -v kind="$kind" '
  function abs(x) { return x < 0 ? -x : x }
  function pct(a, b) { return b ? sprintf("%.1f %%", 100 * a / b) : "-" }
  function median(list, count,   i, j, swap) {
    for (i = 2; i <= count; i++) for (j = i; j > 1 && list[j - 1] > list[j]; j--) { swap = list[j]; list[j] = list[j - 1]; list[j - 1] = swap }
    return count % 2 ? list[(count + 1) / 2] : (list[count / 2] + list[count / 2 + 1]) / 2 }
  BEGIN { if (compare != "") while ((getline line < compare) > 0) { split(line, f, " "); if (f[3] > 0) own[f[1]] = f[5] } }
  $2 == "failed" { failed++; next }
  { years++
    if ($3 > 0) { windows++; runs += $3; square += $4; rms[windows] = $5; if ($5 > worst_year) worst_year = $5; if ($6 > worst) worst = $6
      if ($1 in own) { compared++; worse += $5 > own[$1] + 0.2; better += $5 < own[$1] - 0.2 } }
    if ($7) { fitted++; pull = abs(($8 - $10) / $9); rate_one += pull <= 1; rate_two += pull <= 2 }
    if ($19 && $20 != "-") { twos++; pull = abs(($20 - $22) / $21); run_one += pull <= 1; run_two += pull <= 2
      pull = abs(($23 - $25) / $24); off_one += pull <= 1; off_two += pull <= 2 }
    predictions += $11; one += $12; two += $13
    change_any += $14; change_end += $15; blunder_any += $16; blunder_end += $17; adopting += $18 > 0; adoptions += $18
    set_wrong_any += $26; refused += $27 }
  END {
    printf "%s years %d (failed %d); a window of runs in %d, %d runs in it\n\n", kind, years, failed, windows, runs
    printf "| row | measured | n |\n|---|---|---|\n"
    printf "| the rate in the report after the last correction inside 1 / 2 sigma (one rate: the true average over the fit'"'"'s span) | %s / %s | %d years fitted |\n", pct(rate_one, fitted), pct(rate_two, fitted), fitted
    if (twos) {
      printf "| ... two rates given: the rate while running inside 1 / 2 sigma | %s / %s | %d years |\n", pct(run_one, twos), pct(run_two, twos), twos
      printf "| ... two rates given: the rate while off inside 1 / 2 sigma | %s / %s | %d years |\n", pct(off_one, twos), pct(off_two, twos), twos }
    printf "| the error now predicted just before a correction by hand (from the third) inside 1 / 2 sigma | %s / %s | %d corrections |\n", pct(one, predictions), pct(two, predictions), predictions
    printf "| years with a false change of rate: in any report / in the last | %s / %s | %d years |\n", pct(change_any, years), pct(change_end, years), years
    printf "| years with a false blunder: in any report / in the last | %s / %s | %d years |\n", pct(blunder_any, years), pct(blunder_end, years), years
    printf "| years with a false setting made elsewhere, in any report | %s | %d years |\n", pct(set_wrong_any, years), years
    printf "| years in which a rate was adopted (adoptions; named and refused) | %s (%d; %d) | %d years |\n", pct(adopting, years), adoptions, refused, years
    printf "| RMS after each automatic run, days 60-365 after the third correction by hand | %.2f s (median year %.2f s, worst year %.2f s, worst run %.1f s) | %d runs of %d years |\n", windows ? sqrt(square / runs) : 0, windows ? median(rms, windows) : 0, worst_year, worst, runs, windows
    if (compare != "") printf "| years worse than their own one-rate run by more than 0.2 s RMS (better by more) | %s (%s) | %d years |\n", pct(worse, compared), pct(better, compared), compared
  }'
