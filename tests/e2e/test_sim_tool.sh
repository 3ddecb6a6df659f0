#!/usr/bin/env bash
# skewadj-sim: making, moving, changing and showing simulated PCs, and every
# argument it refuses.
source "$(dirname "$0")/lib.sh"

# expect_show PC line... : the whole of `show`
expect_show() {
  local pc=$1
  shift
  printf '%s\n' "$@" | cmp -s - <("$SKEWADJ_SIM" show "$pc") || fail "show $pc: $("$SKEWADJ_SIM" show "$pc" | tr '\n' ' ')"
}

"$SKEWADJ_SIM" new pc --at '2026-03-15 08:05:09.3' --offset 2.15 --drift 23 --dos-drift -11.5
expect_show pc 'true 2026-03-15 08:05:09.300' 'rtc 2026-03-15 08:05:11.450' 'dos 2026-03-15 08:05:11.450' \
  'rtc-error +2.150' 'dos-error +2.150' 'rtc-state running'
# A year at +23 ppm is 725.328 s, at -11.5 ppm -362.664 s.
"$SKEWADJ_SIM" advance pc 365d
expect_show pc 'true 2027-03-15 08:05:09.300' 'rtc 2027-03-15 08:17:16.778' 'dos 2027-03-15 07:59:08.786' \
  'rtc-error +727.478' 'dos-error -360.514' 'rtc-state running'

# The same year a day at a time comes out to the millisecond the same; the
# DOS clock drifts as the RTC unless told otherwise.
"$SKEWADJ_SIM" new daily --at '2026-01-01 00:00:00' --drift 23
for _ in $(seq 365); do "$SKEWADJ_SIM" advance daily 1d; done
expect_show daily 'true 2027-01-01 00:00:00.000' 'rtc 2027-01-01 00:12:05.328' 'dos 2027-01-01 00:12:05.328' \
  'rtc-error +725.328' 'dos-error +725.328' 'rtc-state running'
# Below a millisecond the drift is kept, not lost: 23 ns a millisecond makes a
# whole millisecond after 43479 ms (1000000 / 23 = 43478.3).
"$SKEWADJ_SIM" new fine --at '2026-01-01 00:00:00' --drift 23
"$SKEWADJ_SIM" advance fine 43478ms
[ "$("$SKEWADJ_SIM" show fine | sed -n 4p)" = 'rtc-error +0.000' ] || fail "fine 43478"
"$SKEWADJ_SIM" advance fine 1ms
[ "$("$SKEWADJ_SIM" show fine | sed -n 4p)" = 'rtc-error +0.001' ] || fail "fine 43479"

# Durations in every unit add up: 250ms + 90s + 1.5d + 2h + 10m.
"$SKEWADJ_SIM" new units --at '2026-03-15 00:00:00' --offset -0.5
for duration in 250ms 90s 1.5d 2h 10m 0d; do "$SKEWADJ_SIM" advance units "$duration"; done
expect_show units 'true 2026-03-16 14:11:30.250' 'rtc 2026-03-16 14:11:29.750' 'dos 2026-03-16 14:11:29.750' \
  'rtc-error -0.500' 'dos-error -0.500' 'rtc-state running'

# Any number of digits, up to the longest duration (3652134d, the whole
# calendar): 1000000000ms is 11 days 13:46:40, 0.0009765625d 84.375 s.
"$SKEWADJ_SIM" new long --at '2026-01-01 00:00:00'
for duration in 1000000000ms 00000000000000000000001.500000000000000000000s 0.0009765625d; do
  "$SKEWADJ_SIM" advance long "$duration" || fail "advance $duration"
done
expect_show long 'true 2026-01-12 13:48:05.875' 'rtc 2026-01-12 13:48:05.875' 'dos 2026-01-12 13:48:05.875' \
  'rtc-error +0.000' 'dos-error +0.000' 'rtc-state running'
# No clock may pass the year 9999, though true time stays within it: an RTC
# running at twice the rate gains 1.998 s in 0.999 s.
"$SKEWADJ_SIM" new fast --at '9999-12-31 23:59:58' --drift 1000000
"$SKEWADJ_SIM" advance fast 0.998s || fail "advance fast 0.998s"
[ "$("$SKEWADJ_SIM" show fast | sed -n 2p)" = 'rtc 9999-12-31 23:59:59.996' ] || fail "fast: $("$SKEWADJ_SIM" show fast)"

# set: clocks to a time, a new drift from the reading of the moment, a
# stopped RTC that stays while true time moves on.
"$SKEWADJ_SIM" set units --rtc '2026-03-16 14:11:40' --dos '2026-03-16 14:11:20.125' --drift 1000
"$SKEWADJ_SIM" advance units 1000s
expect_show units 'true 2026-03-16 14:28:10.250' 'rtc 2026-03-16 14:28:21.000' 'dos 2026-03-16 14:28:00.125' \
  'rtc-error +10.750' 'dos-error -10.125' 'rtc-state running'
"$SKEWADJ_SIM" set units --stopped yes --drift 0
"$SKEWADJ_SIM" advance units 1h
expect_show units 'true 2026-03-16 15:28:10.250' 'rtc 2026-03-16 14:28:21.000' 'dos 2026-03-16 15:28:00.125' \
  'rtc-error -3589.250' 'dos-error -10.125' 'rtc-state stopped'
"$SKEWADJ_SIM" set units --stopped no --fail rtc-read
"$SKEWADJ_SIM" set units
"$SKEWADJ_SIM" advance units 1s
[ "$("$SKEWADJ_SIM" show units | sed -n 2p)" = 'rtc 2026-03-16 14:28:22.000' ] || fail "restarted"

# The default true time is the host's UTC time now.
before=$(date -u +%s)
"$SKEWADJ_SIM" new now
after=$(date -u +%s)
shown=$("$SKEWADJ_SIM" show now | sed -n '1s/^true //p')
made=$(date -u -d "${shown%.*}" +%s)
[ "$made" -ge "$before" ] && [ "$made" -le "$after" ] || fail "default --at: $shown"

# log prints the runs of requests; --clear prints them and then empties it.
"$SKEWADJ_SIM" new logged --at '2026-03-15 10:20:30.990'
SKEWADJ_MACHINE=sim:logged "$SKEWADJ" +h
printf '%s\n' '1A 02 CX=1020 DX=3000 *10' '1A 02 CX=1020 DX=3100' '1A 03 CX=1120 DX=3100' '21 2D CX=0B14 DX=1F32' >expected
"$SKEWADJ_SIM" log logged | cmp -s expected - || fail "log"
"$SKEWADJ_SIM" log logged --clear | cmp -s expected - || fail "log --clear"
[ -z "$("$SKEWADJ_SIM" log logged)" ] || fail "log after --clear"

# --help to the standard output; no command: usage to the standard error.
"$SKEWADJ_SIM" --help >out 2>err
head -1 out | grep -qx 'Usage: skewadj-sim COMMAND PATH \[OPTIONS\]' && [ ! -s err ] || fail "--help"
rc=0
"$SKEWADJ_SIM" >out 2>err || rc=$?
[ "$rc" -eq 2 ] && [ ! -s out ] && cmp -s err <("$SKEWADJ_SIM" --help) || fail "no command: exit $rc"
# A usage text that cannot be written is a failure, as any other output is.
rc=0
"$SKEWADJ_SIM" --help >/dev/full 2>err || rc=$?
[ "$rc" -eq 2 ] && grep -qx 'skewadj-sim: cannot write the standard output.' err || fail "--help to a full disk: exit $rc"

# Refused arguments: exit code 2, one line naming the argument, nothing changed.
cp pc pc.before
rows=(
  "bogus pc|unknown command 'bogus'. Try 'skewadj-sim --help'."
  "new|new needs PATH. Try 'skewadj-sim --help'."
  "new pc|pc: already exists."
  "new x --at 2026-02-29_00:00:00|invalid time '2026-02-29 00:00:00' (want YYYY-MM-DD HH:MM:SS[.mmm], a date that exists)."
  "new x --at 2026-03-15|invalid time '2026-03-15' (want YYYY-MM-DD HH:MM:SS[.mmm], a date that exists)."
  "new x --at 2026-03-15_24:00:00|invalid time '2026-03-15 24:00:00' (want YYYY-MM-DD HH:MM:SS[.mmm], a date that exists)."
  "new x --at 2026-03-15_10:00:00.1234|invalid time '2026-03-15 10:00:00.1234' (want YYYY-MM-DD HH:MM:SS[.mmm], a date that exists)."
  "new x --at|option '--at' needs a value."
  "new x --zap 1|unknown argument '--zap' for new."
  "new x --offset 1.2345|invalid offset '1.2345' (want seconds, up to 3 decimals)."
  "new x --offset abc|invalid offset 'abc' (want seconds, up to 3 decimals)."
  "new x --drift 1e3|invalid drift '1e3' (want ppm above -1000000, up to 6 decimals)."
  "new x --dos-drift -1000000|invalid drift '-1000000' (want ppm above -1000000, up to 6 decimals)."
  "advance pc|advance needs DURATION."
  "advance pc 1s 2s|unknown argument '2s' for advance."
  "advance pc 1.5x|invalid duration '1.5x' (want a number followed by ms, s, m, h or d)."
  "advance pc -1s|invalid duration '-1s' (want a number followed by ms, s, m, h or d)."
  "advance pc 10|invalid duration '10' (want a number followed by ms, s, m, h or d)."
  "advance pc .5s|invalid duration '.5s' (want a number followed by ms, s, m, h or d)."
  "advance pc 0.0001s|invalid duration '0.0001s' (not a whole number of milliseconds)."
  "advance nowhere 1s|nowhere: cannot open state file: No such file or directory."
  "advance pc 3652134d|advance 3652134d goes past the year 9999."
  "advance fast 2ms|advance 2ms goes past the year 9999."
  "advance pc 3652134.001d|invalid duration '3652134.001d' (at most 3652134d, the length of the simulated calendar)."
  "advance pc 99999999999999999999999999999ms|invalid duration '99999999999999999999999999999ms' (at most 3652134d, the length of the simulated calendar)."
  "advance pc 100555555555.5555555555555555555555s|invalid duration '100555555555.5555555555555555555555s' (not a whole number of milliseconds)."
  "new x --at 9999-12-31_23:59:59 --offset 1|offset '1' puts the clocks outside the years 1 to 9999."
  "new x --at 0001-01-01_00:00:00 --offset -0.001|offset '-0.001' puts the clocks outside the years 1 to 9999."
  "new x --offset 1000000000000000000000|offset '1000000000000000000000' puts the clocks outside the years 1 to 9999."
  "set pc --stopped maybe|invalid value 'maybe' for --stopped (want yes or no)."
  "set pc --fail disk|invalid fault 'disk' (want rtc-read, rtc-set, dos-set, rtc-count or none)."
  "set pc --rtc 2026-03-15_10:00:00 --dos now|invalid time 'now' (want YYYY-MM-DD HH:MM:SS[.mmm], a date that exists)."
  "set pc --at 2026-03-15_10:00:00|unknown argument '--at' for set."
  "show pc x|unknown argument 'x' for show."
  "log pc x|unknown argument 'x' for log."
  "log pc --clear --clear|unknown argument '--clear' for log."
)
for row in "${rows[@]}"; do
  IFS='|' read -r arguments message <<<"$row"
  read -ra words <<<"$arguments"
  words=("${words[@]//_/ }")
  rc=0
  "$SKEWADJ_SIM" "${words[@]}" >out 2>err || rc=$?
  [ "$rc" -eq 2 ] && [ ! -s out ] || fail "$arguments: exit $rc"
  printf 'skewadj-sim: %s\n' "$message" | cmp -s - err || fail "$arguments: $(cat err)"
done
cmp -s pc pc.before || fail "a refused command changed the PC"
[ ! -e x ] || fail "a refused new made its PC"

[ "$failures" -eq 0 ]
