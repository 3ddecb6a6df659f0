#!/usr/bin/env bash
# A year on one simulated PC whose RTC gains 23 ppm, then 15 ppm from day 180
# (a CMOS battery going flat, or a colder room). skewadj is installed on day
# 0 and runs on a timer; its user corrects the clock by hand on days 7, 21,
# 60, 120, 200, 260 and 320, reading the error off a reference to about
# 0.3 s and setting it in whole seconds, at some moment of the day after the
# morning run; on day 120 the reading is 5 s off
# (the user sets the clock 5 s too far back). The clocks start within half a
# second of true time, at a phase drawn from the seed.
#
#   fit_year.sh BUILD DIR SEED [daily|hourly]
#
# Leaves in DIR the PC, skewadj.inf and skewadj.jnl, status-DAY.txt and
# status-DAY.json from skewadj-status just after each correction by hand and
# at the year's end (day 365), and true-error.txt: "days before after", the
# RTC's true error (from skewadj-sim show) just before and just after every
# run of the timer and every correction by hand, days since the install.
set -euo pipefail
build=$1
dir=$2
seed=$3
schedule=${4:-daily}
SKEWADJ=$build/skewadj
SIM=$build/skewadj-sim
STATUS=$build/skewadj-status
mkdir -p "$dir"
cd "$dir"
rm -f pc skewadj.inf skewadj.jnl status-* true-error.txt
export SKEWADJ_MACHINE=sim:$PWD/pc

START="2027-01-04 08:00:00"
CHANGE_DAY=180
HAND_DAYS="7 21 60 120 200 260 320"
BLUNDER_DAY=120
BLUNDER_SECONDS=5
DAYS=365
# The timer's interval in milliseconds; the user corrects at a moment drawn
# from the seed within the interval after a run, not in step with the timer.
case $schedule in
  daily) runs_a_day=1 interval_ms=86400000 ;;
  hourly) runs_a_day=24 interval_ms=3600000 ;;
  *) echo "fit_year.sh: no schedule '$schedule'" >&2; exit 1 ;;
esac

# Drawn once from the seed: the sub-second phase of this PC's clocks against
# true time (a fleet's PCs each have their own; readings in whole seconds
# round as that phase falls), and the person's reading errors (Box and
# Muller).
declare -A noise
while read -r day value; do noise[$day]=$value; done < <(
  awk -v seed="$seed" -v days="$HAND_DAYS" 'BEGIN {
    srand(seed); count = split(days, list, " ")
    printf "phase %.3f\n", rand() - 0.5
    for (i = 1; i <= count; i++) {
      u = rand(); v = rand(); if (u < 1e-12) u = 1e-12
      printf "%s %.6f\n", list[i], 0.3 * sqrt(-2 * log(u)) * cos(6.283185307179586 * v)
      printf "%s-at %.6f\n", list[i], rand()
    }
  }')

rtc_error() { "$SIM" show pc | sed -n 's/^rtc-error //p'; }
"$SIM" new pc --at "$START" --drift 23 --offset "${noise[phase]}"
"$SKEWADJ" -i >/dev/null
carried_ms=0
for ((day = 1; day <= DAYS; day++)); do
  [ "$day" -eq $((CHANGE_DAY + 1)) ] && "$SIM" set pc --drift 15
  for ((run = 1; run <= runs_a_day; run++)); do
    "$SIM" advance pc "$((interval_ms - carried_ms))ms"
    carried_ms=0
    before=$(rtc_error)
    "$SKEWADJ" >/dev/null
    when=$(awk -v d="$day" -v r="$run" -v n="$runs_a_day" 'BEGIN { printf "%.4f", d - 1 + r / n }')
    printf '%s %s %s\n' "$when" "$before" "$(rtc_error)" >>true-error.txt
  done
  if [[ " $HAND_DAYS " == *" $day "* ]]; then
    carried_ms=$(awk -v u="${noise[$day-at]}" -v i="$interval_ms" 'BEGIN { printf "%d", u * i }')
    "$SIM" advance pc "${carried_ms}ms"
    before=$(rtc_error)
    when=$(awk -v w="$when" -v c="$carried_ms" 'BEGIN { printf "%.4f", w + c / 86400000 }')
    printf '%s %s %s\n' "$when" "$before" "$before" >>true-error.txt
    off=${noise[$day]}
    [ "$day" -eq "$BLUNDER_DAY" ] && off=$(awk -v o="$off" -v b="$BLUNDER_SECONDS" 'BEGIN { print o + b }')
    seconds=$(awk -v e="$(rtc_error)" -v o="$off" 'BEGIN { r = e + o; r = r < 0 ? -int(-r + 0.5) : int(r + 0.5); printf "%d", -r }')
    before=$(rtc_error)
    "$SKEWADJ" "$seconds" >/dev/null
    printf '%s %s %s\n' "$when" "$before" "$(rtc_error)" >>true-error.txt
  fi
  if [[ " $HAND_DAYS $DAYS " == *" $day "* ]]; then
    "$STATUS" >"status-$day.txt"
    "$STATUS" --json >"status-$day.json"
  fi
done
