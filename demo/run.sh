#!/usr/bin/env bash
# A year of two simulated PCs whose real-time clocks both gain 23 millionths
# of a second a second (about 2 s a day). On the first, skewadj is installed,
# its user corrects the clock by hand once after three weeks, and an automatic
# adjustment runs every morning. The second is left alone. A third changes
# its rate during the year; a fourth, a desktop, is off at night and at
# weekends (demo/desktop.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${DEMO_BUILD:-build}  # the binary dir, build/ as make demo leaves it
SKEWADJ=$BUILD/skewadj
SIM=$BUILD/skewadj-sim
WORK=demo/work
if [ ! -x "$SKEWADJ" ] || [ ! -x "$SIM" ]; then
  echo "No $SKEWADJ or $SIM: run make demo, which builds them first." >&2
  exit 1
fi
rm -rf "$WORK"
mkdir -p "$WORK"

START="2027-01-04 08:00:00"
DRIFT=23
DAYS=365
HAND_DAY=21
INF=$WORK/skewadj.inf

"$SIM" new "$WORK/kept" --at "$START" --drift "$DRIFT"
"$SIM" new "$WORK/alone" --at "$START" --drift "$DRIFT"
rtc_error() { "$SIM" show "$1" | sed -n 's/^rtc-error //p'; }
kept() { SKEWADJ_MACHINE="sim:$WORK/kept" "$SKEWADJ" -f "$INF" "$@"; }

echo "Two simulated PCs start on $START, their clocks right, both gaining $DRIFT ppm."
kept -i
echo "Day 0: skewadj -i on the first PC (nothing learned yet)."
echo "Every morning from day 1 to day $DAYS, skewadj runs without an argument on the first PC."

# day, error of the kept PC before its morning run, after it, error of the other
data=$WORK/errors.txt
printf '0 %s %s %s\n' "$(rtc_error "$WORK/kept")" "$(rtc_error "$WORK/kept")" "$(rtc_error "$WORK/alone")" >"$data"
for ((day = 1; day <= DAYS; day++)); do
  "$SIM" advance "$WORK/kept" 1d
  "$SIM" advance "$WORK/alone" 1d
  before=$(rtc_error "$WORK/kept")
  kept
  if [ "$day" -eq "$HAND_DAY" ]; then
    off=$(rtc_error "$WORK/kept")
    # The user sets the clock right by the whole seconds it is off.
    seconds=$(awk -v e="$off" 'BEGIN { r = e < 0 ? int(e - 0.5) : int(e + 0.5); printf "%d", -r }')
    echo "Day $HAND_DAY: the clock is ${off} s off; the user runs skewadj $seconds."
    kept "$seconds"
    echo "        The information file now holds the drift learned (seconds a second),"
    echo "        the residue, the total correction, the last adjustment and the start:"
    sed 's/\r$//; s/^/          /' "$INF"
  fi
  printf '%d %s %s %s\n' "$day" "$before" "$(rtc_error "$WORK/kept")" "$(rtc_error "$WORK/alone")" >>"$data"
done
echo

echo "Clock error in seconds (the first PC just before and just after its morning run):"
awk 'BEGIN { printf "  %5s  %14s  %14s  %12s\n", "day", "before skewadj", "after skewadj", "left alone" }
     $1 % 30 == 0 || $1 == 21 || $1 == 365 { printf "  %5d  %+14.1f  %+14.1f  %+12.1f\n", $1, $2, $3, $4 }' "$data"
echo

awk -v hand_day="$HAND_DAY" -f demo/svg.awk "$data" >demo/clock-error.svg
echo "The picture: demo/clock-error.svg"
echo

# A third PC, whose RTC changes its rate during the year, and a user whose
# corrections by hand are read off a reference; one of them is 5 s off.
FITTED=$WORK/fitted
# Its reading noise and the clocks' phase: a year in which the readings of
# days 21 and 60 were not right to the second, so that they could be made
# (skewadj 0 is an automatic run, not a correction), and whose fit ends
# within its 1-sigma of the true rate; bench/fit_coverage.sh gives the odds.
FIT_SEED=14
echo "A third PC gains 23 ppm, and 15 ppm from day 180. skewadj runs every morning; its user"
echo "corrects the clock by hand on days 7, 21, 60, 120, 200, 260 and 320, reading the error off a"
echo "reference to about 0.3 s at some moment of the day; the reading of day 120 is 5 s off."
echo "skewadj-status fits the drift"
echo "over the journal of these corrections. What it says just after some of them:"
bash demo/fit_year.sh "$(cd "$BUILD" && pwd)" "$FITTED" "$FIT_SEED"
for day in 120 200 260 365; do
  echo "  Day $day:"
  grep -E '^(drift fit|rate change|blunder|unconfirmed):' "$FITTED/status-$day.txt" | sed 's/^/    /'
done
echo
echo "The corrections by hand in the journal (skewadj-status --history, automatic steps left out):"
status_of_fitted() { SKEWADJ_MACHINE="sim:$FITTED/pc" "$BUILD/skewadj-status" -n -f "$FITTED/skewadj.inf" "$@"; }
status_of_fitted --history | grep -Ev '^[0-9-]+ [0-9:]+  (auto|folded) ' | sed -n '/^date /,$p' | sed 's/^/  /'
status_of_fitted --svg --output demo/drift-history.svg
echo "The picture: demo/drift-history.svg"
echo

# A fourth PC, an office desktop that is switched off every night and at the
# weekend, its RTC at one rate while it runs and another while it is off.
bash demo/desktop.sh "$(cd "$BUILD" && pwd)" "$WORK/desktop"
