#!/usr/bin/env bash
# What putting a confirmed new rate into the file is worth: the year of
# demo/fit_year.sh (an RTC gaining 23 ppm, then 15 ppm from day 180; daily
# runs; corrections by hand on days 7, 21, 60, 120, 200, 260 and 320, the one
# of day 120 5 s off), the same seeds drawing the same noise, with the user
# doing, just after the correction by hand at which skewadj-status first
# names the new rate, one of:
#   without  nothing
#   reset    skewadj -r alone (a new period, the factor kept)
#   with     skewadj-status --apply-rate
# For each seed and way: the day the report named the command, and the
# RTC's true error over days 261 to 365 (from skewadj-sim show just before
# and just after every run and correction), as its RMS and its worst.
#
#   bench/apply_rate.sh [SEEDS] [JOBS]    (defaults 3 and 3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seeds=${1:-3}
jobs=${2:-3}
build=${BUILD:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# year DIR SEED WAY: the year on one PC, as demo/fit_year.sh runs it.
year() {
  local dir=$1 seed=$2 way=$3
  local SKEWADJ=$build/skewadj SIM=$build/skewadj-sim STATUS=$build/skewadj-status
  mkdir -p "$dir"
  cd "$dir"
  export SKEWADJ_MACHINE=sim:$PWD/pc
  local hand_days="7 21 60 120 200 260 320" named=none
  declare -A noise
  while read -r day value; do noise[$day]=$value; done < <(
    awk -v seed="$seed" -v days="$hand_days" 'BEGIN {
      srand(seed); count = split(days, list, " ")
      printf "phase %.3f\n", rand() - 0.5
      for (i = 1; i <= count; i++) {
        u = rand(); v = rand(); if (u < 1e-12) u = 1e-12
        printf "%s %.6f\n", list[i], 0.3 * sqrt(-2 * log(u)) * cos(6.283185307179586 * v)
        printf "%s-at %.6f\n", list[i], rand()
      }
    }')
  rtc_error() { "$SIM" show pc | sed -n 's/^rtc-error //p'; }
  "$SIM" new pc --at "2027-01-04 08:00:00" --drift 23 --offset "${noise[phase]}"
  "$SKEWADJ" -i >/dev/null
  local carried_ms=0 day when before seconds off
  for ((day = 1; day <= 365; day++)); do
    [ "$day" -eq 181 ] && "$SIM" set pc --drift 15
    "$SIM" advance pc "$((86400000 - carried_ms))ms"
    carried_ms=0
    before=$(rtc_error)
    "$SKEWADJ" >/dev/null
    when=$day
    printf '%s %s %s\n' "$when" "$before" "$(rtc_error)" >>true-error.txt
    if [[ " $hand_days " == *" $day "* ]]; then
      carried_ms=$(awk -v u="${noise[$day-at]}" 'BEGIN { printf "%d", u * 86400000 }')
      "$SIM" advance pc "${carried_ms}ms"
      when=$(awk -v d="$day" -v c="$carried_ms" 'BEGIN { printf "%.4f", d - 1 + 1 + c / 86400000 }')
      off=${noise[$day]}
      [ "$day" -eq 120 ] && off=$(awk -v o="$off" 'BEGIN { print o + 5 }')
      before=$(rtc_error)
      seconds=$(awk -v e="$before" -v o="$off" 'BEGIN { r = e + o; r = r < 0 ? -int(-r + 0.5) : int(r + 0.5); printf "%d", -r }')
      "$SKEWADJ" "$seconds" >/dev/null 2>&1
      printf '%s %s %s\n' "$when" "$before" "$(rtc_error)" >>true-error.txt
      if [ "$named" = none ] && "$STATUS" | grep -q '^new rate:'; then
        named=$day
        case $way in
          reset) "$SKEWADJ" -r >/dev/null ;;
          with) "$STATUS" --apply-rate >/dev/null ;;
        esac
      fi
    fi
  done
  awk -v named="$named" '$1 >= 261 && $1 <= 365 { for (i = 2; i <= 3; i++) { n++; sum += $i * $i; if ($i * $i > worst * worst) worst = $i } }
    END { printf "%s %.2f %.2f\n", named, sqrt(sum / n), worst < 0 ? -worst : worst }' true-error.txt >result
}
export -f year
export build work
for ((seed = 1; seed <= seeds; seed++)); do
  for way in without reset with; do printf '%s %s\n' "$seed" "$way"; done
done | xargs -P "$jobs" -L 1 bash -c 'year "$work/$0-$1" "$0" "$1"'

printf '| seed | named at day | without: RMS / worst, s | skewadj -r: RMS / worst, s | --apply-rate: RMS / worst, s |\n'
printf '|---:|---:|---:|---:|---:|\n'
for ((seed = 1; seed <= seeds; seed++)); do
  read -r named rms_without worst_without <"$work/$seed-without/result"
  read -r _ rms_reset worst_reset <"$work/$seed-reset/result"
  read -r _ rms_with worst_with <"$work/$seed-with/result"
  printf '| %d | %s | %s / %s | %s / %s | %s / %s |\n' "$seed" "$named" "$rms_without" "$worst_without" \
    "$rms_reset" "$worst_reset" "$rms_with" "$worst_with"
done
