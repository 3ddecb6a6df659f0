#!/usr/bin/env bash
# Ten days of an office desktop on a simulated PC: switched on at 07:30 on
# weekdays, skewadj 30 s after power on and hourly while on, switched off at
# 18:00 and over the weekend. Its RTC gains 12 ppm while the PC runs warm
# and 4 ppm while it is off on its battery. On the second Monday the user
# corrects the clock by hand; on the Tuesday after, the PC sleeps over
# lunch. The journal's lines carry the boot, the time since boot, the time
# asleep and the board's temperature of each run.
#
#   desktop.sh BUILD DIR
set -euo pipefail
build=$1
dir=$2
SKEWADJ=$build/skewadj
SIM=$build/skewadj-sim
STATUS=$build/skewadj-status
mkdir -p "$dir"
cd "$dir"
rm -f desk skewadj.inf skewadj.jnl skewadj.rtc
export SKEWADJ_MACHINE=sim:desk

DAYS=10
HAND_DAY=7  # the second Monday, counted from 0
LUNCH_DAY=8
"$SIM" new desk --at "2027-01-04 07:30:00" --drift 12 --off-drift 4 --temperature 38.5
rtc_error() { "$SIM" show desk | sed -n 's/^rtc-error //p'; }

echo "A desktop PC, on from 07:30 to 18:00 on weekdays, off at night and at weekends; its RTC"
echo "gains 12 ppm while on and 4 ppm while off. skewadj runs 30 s after power on and hourly."
"$SIM" advance desk 30s
"$SKEWADJ" -i
printf '  %-16s  %11s  %11s\n' "morning" "RTC before" "after"
for ((day = 0; day < DAYS; day++)); do
  weekday=$(((day % 7) + 1))  # 1 Monday .. 7 Sunday
  if [ "$weekday" -le 5 ]; then
    if [ "$day" -gt 0 ]; then
      "$SIM" on desk
      "$SIM" advance desk 30s
      before=$(rtc_error)
      "$SKEWADJ"
      if [ "$day" -eq "$HAND_DAY" ]; then
        # The user sets the clock right by the whole seconds it is off.
        seconds=$(awk -v e="$(rtc_error)" 'BEGIN { r = e < 0 ? int(e - 0.5) : int(e + 0.5); printf "%d", -r }')
        "$SKEWADJ" "$seconds"
        echo "  (day $day: the user corrects the clock by hand: skewadj $seconds)"
      fi
      printf '  %-16s  %+10.3fs  %+10.3fs\n' "day $day, $(date -d "2027-01-04 +$day days" +%a)" "$before" \
        "$(rtc_error)"
    fi
    # The working day: skewadj each hour from 08:00 to 17:00, the board warmer by noon.
    "$SIM" advance desk 30m
    for ((hour = 8; hour <= 17; hour++)); do
      [ "$hour" -eq 12 ] && "$SIM" set desk --temperature 41.0
      "$SKEWADJ"
      if [ "$day" -eq "$LUNCH_DAY" ] && [ "$hour" -eq 12 ]; then
        "$SIM" sleep desk
        "$SIM" advance desk 1h
        "$SIM" wake desk
      else
        "$SIM" advance desk 1h
      fi
    done
    "$SIM" set desk --temperature 38.5
    "$SIM" off desk
    if [ "$day" -eq 0 ]; then
      rc=0
      "$SKEWADJ" 2>err || rc=$?
      echo "  (day 0, 18:00: a run while the PC is off: exit code $rc, \"$(cat err)\")"
    fi
    # Off until 07:30 the next day.
    "$SIM" advance desk 13.5h
  else
    "$SIM" advance desk 1d
  fi
done
echo
echo "The journal from Monday evening to Tuesday afternoon, the day of the nap: each line's kind,"
echo "the RTC's reading, the step, then the power fields every line carries: the boot, the time"
echo "since boot, the time of it asleep and the board's temperature (the record's fields left out):"
tr -d '\r' <skewadj.jnl | awk '
  ($2 == "2027-01-11" && $3 ~ /^17:/) || ($2 == "2027-01-12" && $3 ~ /^(07|12|13):/) {
    printf "  %-7s %s %s %3s  %-10s %9s ms %8s ms %5s °C\n", $1, $2, $3, $4, $10, $11, $12, $13
  }'
echo
"$SIM" on desk
"$SIM" advance desk 30s
"$SKEWADJ"
echo "skewadj-status at the end:"
"$STATUS" -n | sed 's/^/  /'
