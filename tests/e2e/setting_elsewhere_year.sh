#!/usr/bin/env bash
# A year on a simulated PC whose clock someone sets wrong elsewhere (a BIOS
# setup, another system), or whose rate changes instead by as much over the
# same span: the RTC gains RATE ppm (negative: it loses); skewadj installed
# on 2027-01-04 08:00 and run every morning; corrections by hand on days 7
# and 21, on day FIND, and every 30 days after it to day FIND+120, each a
# person's reading off a reference (0.3 s of noise, drawn from SEED) in whole
# seconds, an automatic run just before each as an hourly timer's would be. GAP days before FIND, WAY "set" puts both clocks SECONDS ahead
# (negative: behind), WAY "change" moves the drift by SECONDS / GAP days.
# After each correction after FIND the report is asked (WAY "set"), and the
# first time it offers --apply-rate to restore the rate, the command is run.
#
#   setting_elsewhere_year.sh BUILD DIR RATE SECONDS GAP FIND WAY SEED
#
# Leaves in DIR the PC, skewadj.inf and .jnl, found.txt and confirmed.N.txt
# (skewadj-status just after the correction on FIND and after the N-th one
# after it, with .json, .prom and .history beside: --json, --prometheus and
# --history) and result: "named offered applied next...": named, the words of
# the report at the first correction after FIND for the far-off reading
# (setting, change, other; skewadj: skewadj itself took the correction as a
# setting, beyond 200 ppm over its period); offered, the correction after
# FIND (1, 2, ...) at which the report named --apply-rate, 0 never; applied
# 0/1; next, each correction by hand after the command as SECONDS@DAYS, the
# days since the last one made (0 s: none could be made) or the command.
set -euo pipefail
build=$1 dir=$2 rate=$3 seconds=$4 gap=$5 find=$6 way=$7 seed=$8
SKEWADJ=$build/skewadj
SIM=$build/skewadj-sim
STATUS=$build/skewadj-status
mkdir -p "$dir"
cd "$dir"
rm -f pc skewadj.inf skewadj.jnl found.txt confirmed.* applied.txt result
export SKEWADJ_MACHINE=sim:$PWD/pc
exec </dev/null

# the plan: "day what [value]", the moment of day drawn per event
awk -v seed="$seed" -v find="$find" -v gap="$gap" -v way="$way" -v seconds="$seconds" -v rate="$rate" '
  function gauss() { u = rand(); v = rand(); if (u < 1e-12) u = 1e-12
    return sqrt(-2 * log(u)) * cos(6.283185307179586 * v) }
  BEGIN {
    srand(seed * 7919 + 29)
    for (day = 1; day <= find + 120; day++) printf "%d %d auto\n", day, 1800 + int(rand() * 3600)
    split("7 21", early, " ")
    for (i = 1; i <= 2; i++) printf "%d %d hand %.6f\n", early[i], 36000 + int(rand() * 30000), 0.3 * gauss()
    for (day = find; day <= find + 120; day += 30) printf "%d %d hand %.6f\n", day, 36000 + int(rand() * 30000), 0.3 * gauss()
    if (way == "set") printf "%d %d set %s\n", find - gap, 30000, seconds
    else printf "%d %d drift %.6f\n", find - gap, 30000, rate + seconds / (gap * 86400) * 1e6
  }' | sort -n -k1,1 -k2,2 >plan.txt

rtc_error() { "$SIM" show pc | sed -n 's/^rtc-error //p'; }
shifted() { date -u -d "$("$SIM" show pc | sed -n "s/^$1 //p") UTC + $2 seconds" '+%Y-%m-%d %H:%M:%S.%3N'; }
"$SIM" new pc --at "2027-01-04 08:00:00" --drift "$rate" --offset 0.$((seed % 10))
"$SKEWADJ" -i >/dev/null
now=0
after=0
last_made=0
named=other offered=0 applied=0 next=""
while read -r day second what value; do
  moment=$((day * 86400 + second))
  "$SIM" advance pc "$((moment - now))s"
  now=$moment
  case $what in
    auto) "$SKEWADJ" >/dev/null ;;
    set) "$SIM" set pc --rtc "$(shifted rtc "$value")" --dos "$(shifted dos "$value")" ;;
    drift) "$SIM" set pc --drift "$value" ;;
    hand)
      # the timer's run of the hour before: what is left is the factor's error
      "$SKEWADJ" >/dev/null
      correction=$(awk -v e="$(rtc_error)" -v o="$value" 'BEGIN { r = e + o
        r = r < 0 ? -int(-r + 0.5) : int(r + 0.5); printf "%d", -r }')
      [ "$applied" -eq 1 ] && next="$next $correction@$((day - last_made))"
      # a clock right to the whole second needs no correction, and none can be made
      [ "$correction" -eq 0 ] && continue
      last_made=$day
      "$SKEWADJ" "$correction" >/dev/null 2>&1
      [ "$day" -eq "$find" ] && "$STATUS" >found.txt
      if [ "$day" -gt "$find" ] && [ "$applied" -eq 0 ]; then
        after=$((after + 1))
        "$STATUS" >"confirmed.$after.txt"
        "$STATUS" --json >"confirmed.$after.json"
        "$STATUS" --prometheus >"confirmed.$after.prom"
        "$STATUS" --history >"confirmed.$after.history"
        if [ "$after" -eq 1 ]; then
          if grep -q '^setting ' skewadj.jnl; then
            named=skewadj
          elif grep -q '^setting elsewhere: *the clock was set wrong' confirmed.1.txt; then
            named=setting
          elif grep -q '^rate change:' confirmed.1.txt; then
            named=change
          fi
        fi
        if [ "$way" = set ] && grep -q '^new rate: *restore:' "confirmed.$after.txt"; then
          offered=$after
          "$STATUS" --apply-rate >applied.txt && applied=1
        fi
      fi ;;
  esac
done <plan.txt
echo "$named $offered $applied$next" >result
cat result
