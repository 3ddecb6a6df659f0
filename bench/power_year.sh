#!/usr/bin/env bash
# One year of a PC that is switched off (or sleeps, or never stops) on the
# simulated PC, from the plan bench/power_plan.awk draws for SEED and KIND:
# skewadj installed at the start, its timer's runs while the PC is on, the
# person's corrections by hand (a reading of the reference with its noise,
# set in whole seconds), and after each the offered rate adopted where the
# report names `skewadj-status --apply-rate`. A benchmark's year, not a test.
#
#   power_year.sh BUILD DIR SEED KIND [CHECKS]
#
# KIND desktop, laptop or server; CHECKS random (default: each correction at
# its planned moment) or suggested (from the third correction on, at each
# planned moment the person asks the report and corrects at its
# "next_check", or, where the PC is off then, a minute after it is next on;
# at once where the report names none).
# VARIANT=fixed|broad (default fixed, bench/power_plan.awk); ONE_RATE=yes
# passes --one-rate to every skewadj-status (two rates, where confirmed, are
# otherwise offered and adopted); SHUTDOWN=no leaves out the
# shutdown line (`skewadj-status --shutdown`, written before each power off
# where the build has it, as the shipped units do).
#
# Where skewadj-sim cannot switch the PC off (no `--off-drift`), off and
# sleep are made of what it has: the RTC set to the rate while off, no runs,
# and at power on the rate while on and a reboot (a wake: no reboot). The
# automatic runs see the same clock either way; what the journal learns of
# the time asleep differs.
#
# Leaves in DIR: plan.txt; truth.txt ("key value": the plan's truth and
# window_from, the moment the measured window opens: day 60 or the third
# correction by hand, whichever is later); errors.txt, "MS ERROR" the RTC's
# true error (s) just after each automatic run in that window; checks.txt,
# one line per correction by hand:
#   MS PLANNED_MS SECONDS TRUE_ERROR PREDICTED SIGMA ADOPTED CHANGE BLUNDER SET_WRONG OFF_MS
#   TWO_RATES RATE RATE_SIGMA SPAN_S RUNNING RUNNING_SIGMA OFF OFF_SIGMA
# (PREDICTED and SIGMA the report's rtc_error_now just before, or -; ADOPTED
# 1 where --apply-rate ran after it; CHANGE, BLUNDER and SET_WRONG 1 where
# the report after it names a change of rate, a blunder or a setting made
# elsewhere (refused.txt: "MS LINE" where the named command was refused);
# OFF_MS the milliseconds off or asleep since the install; the
# rest that report's JSON: two_rates, drift_fit_clock_ppm and its
# uncertainty, drift_fit_span_seconds, rate_running_ppm, rate_off_ppm and
# their sigmas, - where null or absent); status.json, that report after
# the year's last correction by hand.
set -euo pipefail
build=$(cd "$1" && pwd)
dir=$2
seed=$3
kind=$4
checks=${5:-random}
here=$(cd "$(dirname "$0")" && pwd)
SKEWADJ=$build/skewadj
SIM=$build/skewadj-sim
STATUS=$build/skewadj-status
mkdir -p "$dir"
cd "$dir"
rm -f pc pc.new.* skewadj.inf skewadj.jnl skewadj.rtc status.json truth.txt plan.txt errors.txt checks.txt refused.txt
export SKEWADJ_MACHINE=sim:$PWD/pc
exec </dev/null
DAY_MS=86400000

one_rate=()
[ "${ONE_RATE:-no}" = yes ] && one_rate=(--one-rate)
status() { "$STATUS" "${one_rate[@]}" "$@"; }
awk -v seed="$seed" -v kind="$kind" -v variant="${VARIANT:-fixed}" -f "$here/power_plan.awk" |
  sort -n -k1,1 -s >plan.txt
truth() { sed -n "s/^truth $1 //p" plan.txt; }
run_ppm=$(truth run)
off_ppm=$(truth off)
real_off=no
"$SIM" --help 2>&1 | grep -q -- '--off-drift' && real_off=yes
shutdown=no
if [ "${SHUTDOWN:-yes}" = yes ] && "$STATUS" --help 2>&1 | grep -q -- '--shutdown'; then shutdown=yes; fi

# JSON member NAME of FILE, unquoted
member() { sed -n "s/^  \"$2\": \(.*\)$/\1/p" "$1" | sed 's/,$//; s/^"//; s/"$//'; }
# the RTC's true error now, in seconds (one process: this runs after every run)
rtc_error() {
  local shown
  shown=$("$SIM" show pc)
  shown=${shown#*rtc-error }
  printf '%s\n' "${shown%%$'\n'*}"
}
# the moment of the plan (ms) at which the RTC will read "YYYY-MM-DD HH:MM:SS":
# from the RTC's reading now, since the runs' waits for the RTC's tick take
# the simulated PC's time that the plan does not count
moment_of() {
  local shown
  shown=$("$SIM" show pc)
  shown=${shown#*$'\n'rtc }
  TZ=UTC awk -v text="$1" -v rtc="${shown%%$'\n'*}" -v now="$now" 'BEGIN { gsub(/[-:]/, " ", text)
    split(rtc, part, "."); gsub(/[-:]/, " ", part[1])
    printf "%.0f", now + (mktime(text) - mktime(part[1])) * 1000 - part[2] }'
}

if [ "$real_off" = yes ]; then
  "$SIM" new pc --at "2027-01-04 07:00:00" --drift "$run_ppm" --off-drift "$off_ppm" --offset "$(truth phase)"
else
  "$SIM" new pc --at "2027-01-04 07:00:00" --drift "$run_ppm" --offset "$(truth phase)"
fi
"$SKEWADJ" -i >/dev/null

now=0
power=on
off_since=0
off_ms=0
hands=0
window_from=-1
runs=0
pending_at=
pending_planned=
pending_noise=
# power WHAT: the PC goes off, on, asleep or awake now
power() {
  case $1 in
    off | sleep)
      [ "$1" = off ] && [ "$shutdown" = yes ] && "$STATUS" --shutdown >/dev/null
      if [ "$real_off" = yes ]; then "$SIM" "$1" pc; else "$SIM" set pc --drift "$off_ppm"; fi
      power=off off_since=$now ;;
    on | wake)
      if [ "$real_off" = yes ]; then "$SIM" "$1" pc; else
        "$SIM" set pc --drift "$run_ppm"
        [ "$1" = on ] && "$SIM" reboot pc
      fi
      power=on off_ms=$((off_ms + now - off_since)) ;;
  esac
}
advance_to() {
  if [ "$1" -gt "$now" ]; then "$SIM" advance pc "$(($1 - now))ms"; now=$1; fi
}
# hand PLANNED NOISE: the person reads the reference and corrects by hand
hand() {
  local predicted=- sigma=- error seconds adopted=0 change=0 blunder=0 set_wrong=0
  if [ "$hands" -ge 2 ]; then
    status --json >before.json || true
    predicted=$(member before.json rtc_error_now_seconds)
    sigma=$(member before.json rtc_error_now_uncertainty_seconds)
    case $predicted$sigma in "" | *null*) predicted=- sigma=- ;; esac
    [ -n "$predicted" ] && [ -n "$sigma" ] || predicted=- sigma=-
  fi
  error=$(rtc_error)
  seconds=$(awk -v e="$error" -v o="$2" 'BEGIN { r = e + o
    r = r < 0 ? -int(-r + 0.5) : int(r + 0.5); printf "%d", -r }')
  # A clock right to the whole second needs no correction, and none can be made.
  [ "$seconds" -eq 0 ] && return 0
  "$SKEWADJ" "$seconds" >/dev/null 2>&1
  hands=$((hands + 1))
  if [ "$hands" -eq 3 ]; then
    window_from=$((60 * DAY_MS))
    [ "$now" -gt "$window_from" ] && window_from=$now
  fi
  if status 2>/dev/null | grep -q 'skewadj-status --apply-rate'; then
    if status --apply-rate >/dev/null 2>apply.err; then adopted=1; else
      printf '%s %s\n' "$now" "$(head -n 1 apply.err)" >>refused.txt
    fi
  fi
  status --json >after.json || true
  [ "$(member after.json rate_change)" = true ] && change=1
  case $(member after.json blunders) in null | "" | "[]") ;; *) blunder=1 ;; esac
  [ "$(member after.json set_wrong)" = true ] && set_wrong=1
  local facts=() name value
  for name in two_rates drift_fit_clock_ppm drift_fit_uncertainty_ppm drift_fit_span_seconds rate_running_ppm \
    rate_running_sigma_ppm rate_off_ppm rate_off_sigma_ppm; do
    value=$(member after.json "$name")
    case $value in "" | null) value=- ;; esac
    facts+=("$value")
  done
  printf '%s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s\n' "$now" "$1" "$seconds" "$error" "$predicted" "$sigma" \
    "$adopted" "$change" "$blunder" "$set_wrong" "$off_ms" "${facts[@]}" >>checks.txt
}
# the check the report suggests, made where it falls before MOMENT
pending_before() {
  [ -n "$pending_at" ] && [ "$power" = on ] && [ "$pending_at" -le "$1" ] || return 0
  advance_to "$pending_at"
  pending_at=
  hand "$pending_planned" "$pending_noise"
}
: >errors.txt
: >checks.txt
while read -r moment what value <&3; do
  [ "$moment" = truth ] && continue
  [ "$checks" = suggested ] && pending_before "$moment"
  advance_to "$moment"
  case $what in
    auto)
      [ "$power" = on ] || { echo "seed $seed: a run planned while the PC is off, at $moment ms" >&2; exit 1; }
      "$SKEWADJ" >/dev/null
      runs=$((runs + 1))
      [ $((runs % 200)) -eq 0 ] && "$SIM" log pc --clear >/dev/null
      if [ "$window_from" -ge 0 ] && [ "$now" -ge "$window_from" ]; then
        printf '%s %s\n' "$now" "$(rtc_error)" >>errors.txt
      fi ;;
    on | wake)
      power "$what"
      # a check that fell while the PC was off: a minute after it is on
      if [ -n "$pending_at" ] && [ "$pending_at" -lt $((now + 60000)) ]; then pending_at=$((now + 60000)); fi ;;
    off | sleep) power "$what" ;;
    hand)
      if [ "$checks" = suggested ] && [ "$hands" -ge 2 ]; then
        # a suggested check not made yet is made now, before the next is asked
        [ -n "$pending_at" ] && { pending_at=; hand "$pending_planned" "$pending_noise"; }
        status --json >suggest.json || true
        next=$(member suggest.json next_check)
        if [ -n "$next" ] && [ "$next" != null ]; then
          at=$(moment_of "$next")
          if [ "$at" -gt "$now" ]; then pending_at=$at pending_planned=$now pending_noise=$value; continue; fi
        fi
      fi
      hand "$now" "$value" ;;
  esac
done 3<plan.txt
# the report after the year's last correction by hand (the PC may be off now)
if [ -f after.json ]; then mv after.json status.json; else status --json >status.json || true; fi
{
  grep '^truth ' plan.txt | cut -d' ' -f2-
  printf 'window_from %s\nhands %s\nruns %s\nreal_off %s\nshutdown %s\n' "$window_from" "$hands" "$runs" "$real_off" "$shutdown"
} >truth.txt
rm -f before.json after.json suggest.json apply.err
