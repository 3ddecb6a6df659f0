#!/usr/bin/env bash
# The RTC's true error over the simulated year of demo/fit_year.sh with the
# timer running skewadj daily and hourly: RMS over time (the error moves
# linearly between two runs) and worst, from skewadj-sim show just before and
# just after every run. The schedule, not the fit, decides most of it: with
# daily runs the clock gains a whole day's drift before each run.
#
#   bench/fit_schedule.sh [SEEDS]    (default 3: seeds 1 to SEEDS)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seeds=${1:-3}
build=${BUILD:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for schedule in daily hourly; do
  for ((seed = 1; seed <= seeds; seed++)); do echo "$schedule $seed"; done
done | xargs -P 8 -n 2 sh -c 'bash "$0/demo/fit_year.sh" "$1" "$2/$3-$4" "$4" "$3"' "$root" "$build" "$work"

# The whole year; days 22 to 119, between the second correction by hand and
# the blunder, when the factor is as good as the readings make it and the
# schedule alone sets the error; and from day 181, when the factor (the
# average over the period) lags the new rate until a reset.
printf '%-7s  %4s  %-9s  %8s  %8s  %s\n' schedule seed days "RMS s" "worst s" "worst on day"
for schedule in daily hourly; do
  for ((seed = 1; seed <= seeds; seed++)); do
    for window in "1 365" "22 119" "181 365"; do
      read -r first last <<<"$window"
      awk -v schedule="$schedule" -v seed="$seed" -v first="$first" -v last="$last" '
        function absolute(x) { return x < 0 ? -x : x }
        $1 <= first - 1 || $1 > last { started = 0; next }
        started { span = $1 - last_time; sum += span * (last_after ^ 2 + last_after * $2 + $2 ^ 2) / 3; total += span }
        { for (i = 2; i <= 3; i++) if (absolute($i) > worst) { worst = absolute($i); worst_day = $1 }
          last_time = $1; last_after = $3; started = 1 }
        END { printf "%-7s  %4d  %-9s  %8.3f  %8.3f  %.0f\n", schedule, seed, first "-" last, sqrt(sum / total), worst, worst_day }' \
        "$work/$schedule-$seed/true-error.txt"
    done
  done
done
