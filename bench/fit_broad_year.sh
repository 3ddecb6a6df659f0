#!/usr/bin/env bash
# One year of the broad scenario on a simulated PC, drawn from SEED: an RTC
# that gains or loses anything within 60 ppm; skewadj installed on day 0 and
# run at irregular hours every 1 to 3 days; 5 to 9 corrections by hand on
# random days at random moments, each a person's reading off a reference
# (0.3 s of noise) set in whole seconds; in a third of the years the rate
# changes by up to 15 ppm on a random day; in a quarter one correction is
# misread by 4 to 8 s (not the last, so that a later one can tell). For more
# variety: in a fifth of the years the PC is off for 30 to 60 days (no runs,
# no corrections), and in a tenth the RTC stops for 2 to 8 hours (a battery
# contact), after which the person sets it right (a setting: a new line).
#
#   fit_broad_year.sh BUILD DIR SEED [WAY]
#
# With WAY (without or with), the year also asks skewadj-status after each
# correction by hand whether it names --apply-rate, and the first time it
# does, runs it (with) or not (without); true-error.txt then holds the RTC's
# true error just before and just after every run and correction ("ms
# before after", ms since the install), and result "named_ms rms_after
# worst_after": the RMS and worst from the naming to the year's end
# (named_ms none where it never was).
#
# Leaves in DIR the PC, skewadj.inf and .jnl, status.json (skewadj-status
# --json at the year's end) and truth.txt, "key value" lines: seed, before
# and after (true rates, ppm, the RTC gains positive), change (0/1),
# change_day, misread (the journal's date of the misread correction, or -),
# misread_any (0/1), install (the date of the install or the last setting), stopped (0/1), gap (0/1),
# hand_before / hand_after: corrections by hand made before and after the
# change (after the last setting), and change_in_line: the change falls after
# the last setting, in the history fitted.
set -euo pipefail
build=$1
dir=$2
seed=$3
way=${4:-}
SKEWADJ=$build/skewadj
SIM=$build/skewadj-sim
STATUS=$build/skewadj-status
mkdir -p "$dir"
cd "$dir"
rm -f pc skewadj.inf skewadj.jnl status.json truth.txt plan.txt true-error.txt result
export SKEWADJ_MACHINE=sim:$PWD/pc
DAY_MS=86400000

# The plan, "at_ms what [values]" sorted by time: auto, hand NOISE MISREAD,
# drift PPM, stop MS, setting NOISE; and the truth's lines, "truth KEY VALUE".
# SCENARIO=steady draws the steady years of bench/fit_steady_users.sh instead
# (NOISE=SECONDS fixes the person's reading noise, HANDS=FEWEST-MOST the
# count of corrections planned, 2-12 by default).
plan_broad() {
awk -v seed="$seed" -v day="$DAY_MS" 'function gauss() { u = rand(); v = rand(); if (u < 1e-12) u = 1e-12
    return sqrt(-2 * log(u)) * cos(6.283185307179586 * v) }
  function at(d) { return int(d * day + rand() * day) }
  function in_gap(d) { return gap && d >= gap_from && d < gap_to }
  BEGIN {
    srand(seed * 7919 + 17)
    before = -60 + 120 * rand()
    change = rand() < 1 / 3; misread = rand() < 1 / 4
    gap = rand() < 0.2; stopped = rand() < 0.1
    after = before
    if (change) { change_day = 1 + int(rand() * 364); after = before + (rand() < 0.5 ? -1 : 1) * 15 * rand() }
    if (gap) { gap_from = 20 + int(rand() * 280); gap_to = gap_from + 30 + int(rand() * 31) }
    stop_day = -1
    if (stopped) { do stop_day = 10 + int(rand() * 340); while (in_gap(stop_day)) }
    printf "truth seed %d\ntruth before %.6f\ntruth after %.6f\ntruth change %d\ntruth change_day %d\n", seed, before, after, change, change ? change_day : -1
    printf "truth misread_any %d\n", misread
    printf "truth stopped %d\ntruth gap %d\ntruth phase %.3f\n", stopped, gap, 0.3 * gauss() + rand() - 0.5
    printf "%d drift %.6f\n", 0, before
    if (change) printf "%.0f drift %.6f\n", change_day * day, after
    hands = 5 + int(rand() * 5)
    for (i = 1; i <= hands; i++) {
      do d = 1 + int(rand() * 364); while (in_gap(d) || d == stop_day || (d in taken))
      taken[d] = 1
    }
    n = 0; for (d = 1; d <= 364; d++) if (d in taken) list[++n] = d
    bad = misread ? 1 + int(rand() * (n - 1)) : 0
    for (i = 1; i <= n; i++) {
      size = 0; if (i == bad) size = (rand() < 0.5 ? -1 : 1) * (4 + 4 * rand())
      printf "%.0f hand %.6f %.6f\n", at(list[i]), 0.3 * gauss(), size
    }
    if (stopped) {
      stop_at = at(stop_day); stop_ms = int((2 + 6 * rand()) * 3600000)
      printf "%.0f stop %d\n", stop_at, stop_ms
      printf "%.0f setting %.6f\n", stop_at + stop_ms + int((10 + 50 * rand()) * 60000), 0.3 * gauss()
    }
    for (d = 1 + int(rand() * 3); d <= 365; d += 1 + int(rand() * 3)) {
      if (in_gap(d)) continue
      t = at(d); if (stopped && t >= stop_at && t <= stop_at + stop_ms + 3600000) continue
      printf "%.0f auto\n", t
    }
  }'
}

# A steady year as users make it: any drift within 60 ppm that never
# changes; a person who reads the reference to 0.1 to 1 s (drawn per year)
# and corrects 2 to 12 times, weekly to quarterly and irregularly; the same
# runs, gaps and stopped clock as the broad year; no misreading.
plan_steady() {
awk -v seed="$seed" -v day="$DAY_MS" -v fixed_noise="${NOISE:-}" -v fewest="${HANDS%-*}" -v most="${HANDS#*-}" 'function gauss() { u = rand(); v = rand(); if (u < 1e-12) u = 1e-12
    return sqrt(-2 * log(u)) * cos(6.283185307179586 * v) }
  function at(d) { return int(d * day + rand() * day) }
  function in_gap(d) { return gap && d >= gap_from && d < gap_to }
  BEGIN {
    srand(seed * 6287 + 29)
    before = -60 + 120 * rand()
    noise = 0.1 + 0.9 * rand(); if (fixed_noise != "") noise = fixed_noise
    hands = fewest + int(rand() * (most - fewest + 1))
    spacing = exp(log(7) + rand() * log(91 / 7))
    gap = rand() < 0.2; stopped = rand() < 0.1
    if (gap) { gap_from = 20 + int(rand() * 280); gap_to = gap_from + 30 + int(rand() * 31) }
    stop_day = -1
    if (stopped) { do stop_day = 10 + int(rand() * 340); while (in_gap(stop_day)) }
    printf "truth seed %d\ntruth before %.6f\ntruth after %.6f\ntruth change 0\ntruth change_day -1\n", seed, before, before
    printf "truth misread_any 0\ntruth noise %.3f\ntruth planned %d\ntruth spacing %.1f\n", noise, hands, spacing
    printf "truth stopped %d\ntruth gap %d\ntruth phase %.3f\n", stopped, gap, 0.3 * gauss() + rand() - 0.5
    printf "%d drift %.6f\n", 0, before
    # irregular: each interval half to one and a half times the spacing
    d = 1 + int(rand() * spacing)
    for (i = 1; i <= hands; i++) {
      while (in_gap(d) || d == stop_day) d++
      if (d > 364) break
      printf "%.0f hand %.6f 0\n", at(d), noise * gauss()
      step = int(spacing * (0.5 + rand()) + 0.5); d += step < 1 ? 1 : step
    }
    if (stopped) {
      stop_at = at(stop_day); stop_ms = int((2 + 6 * rand()) * 3600000)
      printf "%.0f stop %d\n", stop_at, stop_ms
      printf "%.0f setting %.6f\n", stop_at + stop_ms + int((10 + 50 * rand()) * 60000), noise * gauss()
    }
    for (d = 1 + int(rand() * 3); d <= 365; d += 1 + int(rand() * 3)) {
      if (in_gap(d)) continue
      t = at(d); if (stopped && t >= stop_at && t <= stop_at + stop_ms + 3600000) continue
      printf "%.0f auto\n", t
    }
  }'
}

HANDS=${HANDS:-2-12}
if [ "${SCENARIO:-broad}" = steady ]; then plan_steady; else plan_broad; fi | sort -n -k1,1 -s >plan.txt

truth() { sed -n "s/^truth $1 //p" plan.txt; }
rtc_error() { "$SIM" show pc | sed -n 's/^rtc-error //p'; }
last_reading() { tail -n 1 skewadj.jnl | awk '{ print $2 " " substr($3, 1, 8) }'; }
exec </dev/null
"$SIM" new pc --at "2027-01-04 08:00:00" --drift "$(truth before)" --offset "$(truth phase)"
"$SKEWADJ" -i >/dev/null
install=$(last_reading)
change=$(truth change)
change_ms=$(($(truth change_day) * DAY_MS))
now=0
misread=-
hand_before=0
hand_after=0
line_start=0
named_ms=none
# tracked COMMAND...: runs it, keeping the RTC's true error just before and
# just after; not from a stop of the RTC to the person's setting, which no
# program can mend
stopped_at=
tracked() {
  if [ -z "$way" ] || [ -n "$stopped_at" ]; then "$@"; return; fi
  local before
  before=$(rtc_error)
  "$@"
  printf '%s %s %s\n' "$now" "$before" "$(rtc_error)" >>true-error.txt
}
while read -r moment what first second <&3; do
  [ "$moment" = truth ] && continue
  # nothing is done while the clock stands and the person has not yet seen it
  [ "$moment" -lt "$now" ] && continue
  "$SIM" advance pc "$((moment - now))ms"
  now=$moment
  case $what in
    drift) "$SIM" set pc --drift "$first" ;;
    auto) tracked "$SKEWADJ" >/dev/null ;;
    stop)
      stopped_at=$now
      "$SIM" set pc --stopped yes
      "$SIM" advance pc "${first}ms"
      now=$((now + first))
      "$SIM" set pc --stopped no ;;
    hand | setting)
      seconds=$(awk -v e="$(rtc_error)" -v o="$first" -v m="${second:-0}" 'BEGIN { r = e + o + m
        r = r < 0 ? -int(-r + 0.5) : int(r + 0.5); printf "%d", -r }')
      # A clock right to the whole second needs no correction, and none can be made.
      [ "$seconds" -eq 0 ] && continue
      tracked "$SKEWADJ" "$seconds" >/dev/null 2>&1
      if [ "$what" = setting ]; then
        stopped_at=
        # the history begins again here: what came before is no longer fitted
        hand_before=0 hand_after=0 misread=- line_start=$now install=$(last_reading)
        continue
      fi
      if [ "$change" -eq 1 ] && [ "$now" -ge "$change_ms" ]; then
        hand_after=$((hand_after + 1))
      else
        hand_before=$((hand_before + 1))
      fi
      awk -v m="$second" 'BEGIN { exit !(m != 0) }' && misread=$(last_reading)
      if [ -n "$way" ] && [ "$named_ms" = none ] && grep -q '^new rate:' <("$STATUS"); then
        named_ms=$now
        [ "$way" = with ] && "$STATUS" --apply-rate >/dev/null
      fi ;;
  esac
done 3<plan.txt
[ "$now" -lt $((365 * DAY_MS)) ] && "$SIM" advance pc "$((365 * DAY_MS - now))ms"
"$STATUS" --json >status.json || true
{
  grep '^truth ' plan.txt | cut -d' ' -f2-
  printf 'misread %s\ninstall %s\nhand_before %d\nhand_after %d\n' "$misread" "$install" "$hand_before" "$hand_after"
  in_line=0
  [ "$change" -eq 1 ] && [ "$change_ms" -gt "$line_start" ] && in_line=1
  printf 'change_in_line %d\n' "$in_line"
} >truth.txt
if [ -n "$way" ]; then
  awk -v named="$named_ms" 'named != "none" && $1 >= named { for (i = 2; i <= 3; i++) { m++; after += $i * $i
      if ($i * $i > worst * worst) worst = $i } }
    END { printf "%s %.3f %.3f\n", named, m ? sqrt(after / m) : 0, worst < 0 ? -worst : worst }' \
    true-error.txt >result
fi
