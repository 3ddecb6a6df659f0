#!/usr/bin/env bash
# How right the fitted drift is about itself in steady years as users make
# them (bench/fit_broad_year.sh with SCENARIO=steady: any drift within 60
# ppm, never changing; a person reading the reference to 0.1 to 1 s, drawn
# per year; 2 to 12 corrections by hand in whole seconds, weekly to
# quarterly and irregular; the broad year's runs, gaps and stopped clock),
# seeds FIRST to LAST, JOBS years at a time. Prints the rate's coverage at
# the year's end, in all and by count of corrections fitted and by noise,
# and the years the fit could not fit (too few readings). A benchmark, not
# a test.
#
#   bench/fit_steady_users.sh [LAST] [JOBS] [FIRST]    (defaults 400, 8, 1)
#
# Over 400 years it takes about a minute with 8 jobs. WORK=DIR keeps the
# years there; REFIT=DIR only fits the years kept there again (seconds);
# KEEP=FILE keeps each year's line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
last=${1:-400}
jobs=${2:-8}
first=${3:-1}
build=$(cd "${BUILD:-$root/build}" && pwd)
if [ -n "${REFIT:-}" ]; then
  work=$REFIT
  seq "$first" "$last" | xargs -P "$jobs" -I{} sh -c 'cd "$1/$2" && SKEWADJ_MACHINE=sim:$PWD/pc "$0/skewadj-status" --json >status.json || true' "$build" "$work" {}
else
  if [ -n "${WORK:-}" ]; then
    work=$WORK
    rm -rf "$work" && mkdir -p "$work"
  else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
  fi
  export SCENARIO=steady
  seq "$first" "$last" | xargs -P "$jobs" -I{} bash "$root/bench/fit_broad_year.sh" "$build" "$work/{}" {}
fi

member() { sed -n "s/^  \"$2\": \(.*\)$/\1/p" "$1" | sed 's/,$//; s/^"//; s/"$//'; }
fact() { sed -n "s/^$2 //p" "$1"; }
# One line a year: seed truth_ppm noise planned spacing gap stopped fitted?
# readings gains sigma
for ((seed = first; seed <= last; seed++)); do
  year=$work/$seed
  json=$year/status.json
  printf '%s %s %s %s %s %s %s %s %s %s %s\n' "$seed" "$(fact "$year/truth.txt" before)" \
    "$(fact "$year/truth.txt" noise)" "$(fact "$year/truth.txt" planned)" "$(fact "$year/truth.txt" spacing)" \
    "$(fact "$year/truth.txt" gap)" "$(fact "$year/truth.txt" stopped)" \
    "$([ "$(member "$json" drift_fit)" = fitted ] && echo 1 || echo 0)" \
    "$(member "$json" drift_fit_readings)" "$(member "$json" drift_fit_clock_ppm)" \
    "$(member "$json" drift_fit_uncertainty_ppm)"
done | tee "${KEEP:-/dev/null}" | awk '
  function abs(x) { return x < 0 ? -x : x }
  function add(key) { n[key]++; one[key] += abs(pull) <= 1; two[key] += abs(pull) <= 2
    bias[key] += pull; square[key] += pull * pull; width[key] += sigma }
  function row(key, label) { if (!n[key]) return
    printf "| %s | %d | %.1f %% | %.1f %% | %+.2f | %.2f | %.4f ppm |\n", label, n[key], 100 * one[key] / n[key],
      100 * two[key] / n[key], bias[key] / n[key], sqrt(square[key] / n[key]), width[key] / n[key] }
  { years++
    if (!$8) { unfitted++; next }
    pull = ($10 - $2) / $11; sigma = $11; corrections = $9 - 1
    add("all")
    add(corrections <= 2 ? "c2" : corrections <= 4 ? "c3" : corrections <= 9 ? "c5" : "c10")
    add($3 < 0.4 ? "n1" : $3 < 0.7 ? "n4" : "n7")
    add($5 < 21 ? "s1" : $5 < 45 ? "s3" : "s6")
    if ($6 || $7) add("off") }
  END {
    printf "years %d, fitted %d (too few readings in %d)\n\n", years, years - unfitted, unfitted
    printf "| steady years | years | inside 1 sigma | inside 2 sigma | mean (fit - true) / sigma | RMS | mean sigma |\n"
    printf "|---|---:|---:|---:|---:|---:|---:|\n"
    row("all", "all (aim: 60-76 %, >= 92 %)")
    row("c2", "2 corrections fitted"); row("c3", "3-4 corrections"); row("c5", "5-9 corrections"); row("c10", "10-12 corrections")
    row("n1", "reading noise 0.1-0.4 s"); row("n4", "reading noise 0.4-0.7 s"); row("n7", "reading noise 0.7-1 s")
    row("s1", "every 1-3 weeks"); row("s3", "every 3-6 weeks"); row("s6", "every 6-13 weeks")
    row("off", "a gap of weeks or a stopped RTC")
  }'
