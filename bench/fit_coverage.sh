#!/usr/bin/env bash
# How honest the fitted drift's uncertainty is: YEARS simulated years (demo/
# fit_year.sh, seeds 1 to YEARS, daily runs), each with its own reading
# noise; at the year's end, how often the reported 1-sigma (and 2-sigma)
# interval holds the true recent rate, 15 ppm; how often the blunder was
# named at the first correction after it and the change of rate at the
# second. Runs on the simulated PC through the real programs.
#
#   bench/fit_coverage.sh [YEARS] [JOBS]    (defaults 200 and 8)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
years=${1:-200}
jobs=${2:-8}
build=${BUILD:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
TRUE_PPM=-15  # the recent drift as the factor has it: the RTC gains 15 ppm

seq 1 "$years" | xargs -P "$jobs" -I{} bash "$root/demo/fit_year.sh" "$build" "$work/{}" {}

# Each year's verdicts are kept in KEEP when it is set: seed, fitted ppm,
# sigma, blunder named at day 200, change named at day 260.
value() { sed -n "s/^  \"$2\": \"\{0,1\}\([^\",]*\)\"\{0,1\},\{0,1\}$/\1/p" "$1"; }
for ((seed = 1; seed <= years; seed++)); do
  year=$work/$seed
  blunder=0
  grep -q '^blunder: .*2027-05-04' "$year/status-200.txt" && blunder=1
  change=0
  grep -q '^rate change:' "$year/status-260.txt" && change=1
  printf '%s %s %s %s %s\n' "$seed" "$(value "$year/status-365.json" drift_fit_ppm)" \
    "$(value "$year/status-365.json" drift_fit_uncertainty_ppm)" "$blunder" "$change"
done | tee "${KEEP:-/dev/null}" | awk -v truth="$TRUE_PPM" '
  { n++; off = $2 - truth; if (off < 0) off = -off
    one += off <= $3; two += off <= 2 * $3; pull += (($2 - truth) / $3) ^ 2
    blunders += $4; changes += $5; sigma += $3 }
  END {
    printf "years: %d\n", n
    printf "true rate inside the reported 1-sigma interval: %d (%.1f %%; 68.3 %% is honest)\n", one, 100 * one / n
    printf "inside 2 sigma: %d (%.1f %%; 95.4 %% is honest)\n", two, 100 * two / n
    printf "RMS of (fit - truth) / sigma: %.2f (1 is honest); mean sigma %.3f ppm\n", sqrt(pull / n), sigma / n
    printf "blunder named at the first correction after it: %d (%.1f %%)\n", blunders, 100 * blunders / n
    printf "rate change named at the second correction after it: %d (%.1f %%)\n", changes, 100 * changes / n
  }'
