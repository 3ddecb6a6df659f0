#!/usr/bin/env bash
# What --apply-rate is worth on the broad scenario (bench/fit_broad_year.sh):
# each year of seeds FIRST to LAST twice, the same noise, the user acting just
# after the correction by hand at which skewadj-status first names the
# command: once doing nothing, once running it. Over the years where it was
# named: the RTC's true error from that moment to the year's end (from
# skewadj-sim show just before and just after every run and correction), its
# RMS and worst, without and with. KEEP=FILE keeps each year's line.
# A benchmark, not a test.
#
#   bench/apply_rate_broad.sh [LAST] [JOBS] [FIRST]    (defaults 300, 6, 1)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
last=${1:-300}
jobs=${2:-6}
first=${3:-1}
build=${BUILD:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for ((seed = first; seed <= last; seed++)); do
  for way in without with; do printf '%s %s\n' "$seed" "$way"; done
done | xargs -P "$jobs" -L 1 sh -c 'mkdir -p "$2/$3-$4"; bash "$0/bench/fit_broad_year.sh" "$1" "$2/$3-$4" "$3" "$4" 2>"$2/$3-$4.err" ||
  echo "seed $3, $4: the year failed: $(tail -n 3 "$2/$3-$4.err")" >&2' "$root" "$build" "$work"

# seed named_ms | without: rms worst | with: rms worst
for ((seed = first; seed <= last; seed++)); do
  [ -s "$work/$seed-without/result" ] && [ -s "$work/$seed-with/result" ] || continue
  read -r named rms_without worst_without <"$work/$seed-without/result"
  read -r _ rms_with worst_with <"$work/$seed-with/result"
  printf '%s %s %s %s %s %s\n' "$seed" "$named" "$rms_without" "$worst_without" "$rms_with" "$worst_with"
done | tee "${KEEP:-/dev/null}" | awk '
  function median(list, count,   i, j, swap) {
    for (i = 2; i <= count; i++) for (j = i; j > 1 && list[j - 1] > list[j]; j--) { swap = list[j]; list[j] = list[j - 1]; list[j - 1] = swap }
    return count % 2 ? list[(count + 1) / 2] : (list[count / 2] + list[count / 2 + 1]) / 2 }
  { years++
    if ($2 == "none") next
    named++; without[named] = $3; with[named] = $5; sq_without += $3 * $3; sq_with += $5 * $5
    if ($4 > worst_without) worst_without = $4; if ($6 > worst_with) worst_with = $6
    worse += $5 > $3 + 0.05 }
  END {
    printf "years %d, the command named in %d\n\n", years, named
    printf "| the RTC'"'"'s true error | without | with --apply-rate |\n|---|---:|---:|\n"
    printf "| from the naming to the year'"'"'s end, RMS over the %d years | %.2f s | %.2f s |\n", named, sqrt(sq_without / named), sqrt(sq_with / named)
    printf "| ... the median year'"'"'s RMS | %.2f s | %.2f s |\n", median(without, named), median(with, named)
    printf "| ... the worst moment | %.1f s | %.1f s |\n", worst_without, worst_with
    printf "| ... years made worse (by more than 0.05 s RMS) | - | %d |\n", worse
  }'
