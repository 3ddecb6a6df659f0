#!/usr/bin/env bash
# skewadj-status --compare, Enter pressed at a whole minute: the offset is
# known only modulo a minute, and the minute is the one that fits the error
# skewadj expects. Simulated PCs gaining and losing 50 ppm, each taken through
# real skewadj runs to what it knows (nothing, a fresh install, a factor
# without its journal, one correction by hand, a fitted history), then left
# without automatic runs until the RTC is -170 s to +170 s off: every
# correction printed is right, a history always gives one, and where too
# little is known the tool asks for the reference's time typed, never
# guessing.
source "$(dirname "$0")/lib.sh"
STATUS=${SKEWADJ_STATUS:-$(dirname "$SKEWADJ_SIM")/skewadj-status}

value() { sed -n "s/^$2: *//p" "$1"; }
rtc_error() { "$SKEWADJ_SIM" show "$1" | sed -n 's/^rtc-error //p'; }
# The correction by hand that sets the RTC right, as a user reads it off.
correct_by_hand() {
  "$SKEWADJ" "$(awk -v e="$(rtc_error pc)" 'BEGIN { printf "%d", e < 0 ? int(-e + 0.5) : -int(e + 0.5) }')"
}
# The true time's milliseconds past its minute, and the RTC's error.
clock_state() {
  "$SKEWADJ_SIM" show "$1" | awk '$1 == "true" { split($3, t, ":"); ms = t[3] * 1000 } $1 == "rtc-error" { e = $2 }
    END { printf "%d %s\n", ms, e }'
}

# --- the PCs, a few runs each, kept as states -------------------------------
# state/SIGN/KIND: pc, and the files skewadj left beside it. Each correction
# by hand comes, as the README tells, just after an automatic run. The RTC
# gains (or loses) 50 ppm, then 52 ppm after the first correction, so that
# the second has a second to correct and the rate the fit finds is not quite
# the one the RTC keeps.
for sign in + -; do
  mkdir -p run && cd run
  export SKEWADJ_MACHINE=sim:$work/run/pc
  "$SKEWADJ_SIM" new pc --at "2026-05-01 08:00:00.000" --drift "${sign}50"
  mkdir -p "$work/state/$sign/none" && cp pc "$work/state/$sign/none/"
  "$SKEWADJ" -i
  cp -r . "$work/state/$sign/fresh"
  # late: a correction by hand with no automatic run before it, and no
  # journal: the next run's due correction counts the week before it once
  # more, but the RTC is right, and the file expects it so.
  cp -r . "$work/state/$sign/late" && cd "$work/state/$sign/late"
  SKEWADJ_MACHINE=sim:$PWD/pc "$SKEWADJ_SIM" advance pc 7d
  SKEWADJ_MACHINE=sim:$PWD/pc correct_by_hand
  rm skewadj.jnl && cd "$work/run"
  "$SKEWADJ_SIM" advance pc 7d
  "$SKEWADJ"
  correct_by_hand
  "$SKEWADJ_SIM" set pc --drift "${sign}52"
  cp -r . "$work/state/$sign/line"
  cp -r . "$work/state/$sign/factor" && rm "$work/state/$sign/factor/skewadj.jnl"
  "$SKEWADJ_SIM" advance pc 7d
  "$SKEWADJ"
  correct_by_hand
  for _ in 1 2; do
    "$SKEWADJ_SIM" advance pc 1d
    "$SKEWADJ"
  done
  cp -r . "$work/state/$sign/fit"
  cd "$work" && rm -rf run
  for kind in none fresh late factor line fit; do clock_state "state/$sign/$kind/pc" >"state/$sign/$kind/clock"; done
done
mkdir run

# compare SIGN KIND OFFSET [FILE]: the state's RTC left to drift, with no
# automatic run, until it is OFFSET seconds off at a whole minute of true
# time, then Enter pressed; with FILE, the information file and its journal
# copied there and named by -f; with jump set, the RTC set that many seconds
# further on behind skewadj's back. Leaves out, err, rc, error (the RTC's true
# error then) and the PC, its log holding the comparison's requests alone, in
# run/. Few processes: the table runs it some 250 times, and the state's files
# are read where they are, --compare only reading them.
compare() {
  local state=$work/state/$1/$2 rate=50 named=() line
  cp "$state/pc" "$work/run/pc" && cd "$state"
  export SKEWADJ_MACHINE=sim:$work/run/pc
  [[ $2 == @(none|fresh|late) ]] || rate=52
  local past start gap
  read -r past start <"$state/clock"
  gap=$((($(milli "$3") - $(milli "$start")) * 1000000 / ${1}$rate))
  [ "$gap" -gt 0 ] || gap=0
  "$SKEWADJ_SIM" advance "$work/run/pc" "$((gap + (60000 - (past + gap) % 60000) % 60000))ms"
  if [ -n "${jump:-}" ]; then
    "$SKEWADJ_SIM" set "$work/run/pc" --rtc "$(date -u -d "$("$SKEWADJ_SIM" show "$work/run/pc" | sed -n 's/^true \(.*\)\.000$/\1/p') UTC $jump seconds" '+%F %T')"
  fi
  if [ -n "${4:-}" ]; then
    cd "$work/run" && cp "$state/skewadj.inf" "$4.inf" && cp "$state/skewadj.jnl" "$4.jnl"
    named=(-f "$4.inf")
    "$SKEWADJ_SIM" log pc --clear >/dev/null
  fi
  while read -r line; do
    [[ $line == "rtc-error "* ]] && error=${line#rtc-error }
  done < <("$SKEWADJ_SIM" show "$work/run/pc")
  rc=0
  echo | "$STATUS" "${named[@]}" --compare >"$work/run/out" 2>"$work/run/err" || rc=$?
  cd "$work/run"
}

# Seconds with up to three decimals, signed or not, in milliseconds: the
# arithmetic of some 250 comparisons done without a process each.
milli() {
  local text=${1#+} sign=1
  [[ $text == -* ]] && sign=-1 && text=${text#-}
  local whole=${text%%.*} fraction=000
  [[ $text == *.* ]] && fraction=${text#*.}000
  echo $((sign * (10#$whole * 1000 + 10#${fraction:0:3})))
}

# Whether the output is the right correction for the RTC's true error: the
# offset to 0.1 s, the command's seconds its opposite, rounded.
right_correction() {
  local line offset="" command=""
  while read -r line; do
    [[ $line =~ ^offset:\ +([-+][0-9.]+)\ s,\ the\ RTC\ is\ [a-z]+$ ]] && offset=${BASH_REMATCH[1]}
    [[ $line == "correction: "* ]] && command=${line#correction: }
  done <out
  case $command in
    "none needed: the RTC is right to within half a second") command=0 ;;
    "skewadj "[-1-9]*) command=${command#skewadj } ;;
    *) return 1 ;;
  esac
  [ -n "$offset" ] || return 1
  local apart wrong true_ms
  true_ms=$(milli "$error")
  apart=$(($(milli "$offset") - true_ms))
  wrong=$((command * 1000 + true_ms))
  ((apart * apart <= 100 * 100 && wrong * wrong <= 600 * 600 && (command == 0) == (true_ms * true_ms < 500 * 500)))
}

ask_typed=$'\ntype the time it is about to show, in UTC as the RTC keeps it (HH:MM or\n'
offsets=$(seq -170 10 170; printf '%s\n' 45 -45 29.6 30.4 -29.6 -30.4 89.6 90.4 -89.6 -90.4 149.6 150.4 -149.6 -150.4)
printed=0
asked=0
for offset in $offsets; do
  sign=+
  [[ $offset == -* ]] && sign=-
  for kind in none fresh factor line fit; do
    compare "$sign" "$kind" "$offset"
    case="$kind PC, the RTC $error s off"
    if [ "$rc" -eq 0 ]; then
      printed=$((printed + 1))
      right_correction || fail "$case: $(cat out)"
      [[ $kind == @(factor|line|fit) ]] || fail "$case: a correction guessed: $(cat out)"
    else
      asked=$((asked + 1))
      dialogue=$(<err)
      [ "$rc" -eq 1 ] && [ ! -s out ] && [[ $dialogue == *"$ask_typed"* ]] || fail "$case: exit $rc $(cat out err)"
      [[ $dialogue == *$'\nno whole minute fits that.'* ]] && fail "$case: the true offset outside the span expected: $dialogue"
      [[ $kind == @(line|fit) ]] && fail "$case: a history, and no correction: $dialogue"
    fi
    # A factor learned days before knows the error to within seconds.
    if [ "$kind" = factor ] && [ "$rc" -ne 0 ] && [[ $offset =~ ^-?([0-9]|[12][0-9]|30)(\.|$) ]]; then
      fail "$case: a factor a few days old, and no correction: $(cat err)"
    fi
  done
done
echo "$printed corrections printed, $asked times the typed time asked for"

# The texts: the minute that fits the error expected, not the nearest one;
# what was expected; the command, run, sets the RTC right.
compare + fit 45
[ "$(value out reference)" = "$(value out rtc | cut -c1-5):00, the whole minute that fits the error expected" ] ||
  fail "45 s fast, reference: $(cat out)"
[ "$(value out offset)" = "+45.0 s, the RTC is fast" ] && [ "$(value out correction)" = "skewadj -45" ] ||
  fail "45 s fast: $(cat out)"
grep -qx 'expected:   +[34][0-9]\.[0-9] s to +[45][0-9]\.[0-9] s, from the drift fitted over the journal' out ||
  fail "45 s fast, expected: $(cat out)"
[ "$(wc -l <out)" -eq 5 ] || fail "45 s fast: $(cat out)"
command=$(value out correction)
cp "$work/state/+/fit/skewadj."* .
"$SKEWADJ" "${command#skewadj }"
awk -v e="$(rtc_error pc)" 'BEGIN { exit !(e ^ 2 <= 0.25) }' || fail "after the command the RTC is $(rtc_error pc) s off"
compare - line -12
[[ $(value out reference) == *", the nearest whole minute" ]] || fail "12 s slow, reference: $(cat out)"
grep -qx 'expected:   .*, from the drift between the journal'"'"'s two readings' out || fail "12 s slow, expected: $(cat out)"
compare - factor -5
grep -qx 'expected:   .*, from the information file'"'"'s factor' out || fail "5 s slow, factor: $(cat out)"

for offset in 12 -12; do
  sign=+
  [[ $offset == -* ]] && sign=-
  compare "$sign" late "$offset"
  right_correction && [ "$(tail -n 2 out | head -n 1 | cut -d, -f2)" = " from the information file's factor" ] ||
    fail "a correction by hand after no automatic run, the RTC $error s off: $(cat out err)"
done

# The prompt's first lines, then each way the minute stays untold, and the
# typed time asked for.
asked() {
  printf '%s\ntype the time it is about to show, in UTC as the RTC keeps it (HH:MM or
HH:MM:SS), and press Enter at the moment it shows that time.
> \nNo comparison was made: the input ended.\n' "$1" >want
  tail -n +5 err | sed '1s/^> //' | cmp -s want - || fail "$2: $(cat err)"
}
compare + fresh 45
asked "$(printf 'The RTC read %s, and there is no drift learned in skewadj.inf to
tell which whole minute the reference showed. Watch it again, and' "$(sed -n 's/^> The RTC read \([0-9:.]*\),.*/\1/p' err)")" "fresh install"
# A factor alone, months after the period began: the span expected holds
# many minutes.
compare + factor 600
grep -q '^> The RTC read [0-9:.]*, and skewadj expects it +[0-9.]* s to +[0-9.]* s off:$' err &&
  grep -q '^more than one whole minute fits that. Watch it again, and$' err || fail "factor months old: $(cat err)"
# A clock set by other means than skewadj: a history expecting it right,
# and the RTC 25 s fast; the minute is not guessed.
jump=25 compare + fit 0
[ "$rc" -eq 1 ] && grep -q '^no whole minute fits that. Watch it again, and$' err || fail "a clock set behind skewadj: $(cat out err)"

# The information file named by -f is the one read, its journal beside it;
# the RTC is only read.
compare + fit 100 "my pc"
[ "$rc" -eq 0 ] && [ "$(value out correction)" = "skewadj -f 'my pc.inf' -100" ] || fail "-f: $(cat out err)"
if "$SKEWADJ_SIM" log pc | grep -v '^1A 0[24] '; then fail "-f: a request other than a reading"; fi

[ "$failures" -eq 0 ]
