#!/usr/bin/env bash
# skewadj-status --compare on the simulated PC, whose true time stands still
# while the input is read: Enter piped in at a known true time is a user
# pressing it as the reference shows that time, so the offset given must be
# the RTC's error there, with its sign, and the command the one that
# corrects it.
source "$(dirname "$0")/lib.sh"
STATUS=${SKEWADJ_STATUS:-$(dirname "$SKEWADJ_SIM")/skewadj-status}
export SKEWADJ_MACHINE=sim:$work/pc

value() { sed -n "s/^$2: *//p" "$1"; }

# learned OFFSET AT: an information file a week into its period, its factor
# 1 ppm and the seconds applied since such that it expects the RTC OFFSET
# seconds off at AT: what lets Enter at a whole minute tell which minute the
# reference showed.
learned() {
  local base
  base=$(date -u -d "${2:0:19} UTC 7 days ago" '+%m/%d/%Y, %H:%M:%S')
  record '      0.000001000000' '      0.000000000000' "$(awk -v x="$1" 'BEGIN { printf "%20.6f", x + 0.6048 }')" \
    "$base" "$base"
}

# Runs a comparison on a new PC, its information file expecting the RTC's
# offset unless learned is "no"; the lines of input are the arguments after
# the PC's settings. Leaves out, err and rc.
compare() {
  local at=$1 offset=$2
  shift 2
  rm -f pc skewadj.inf skewadj.jnl
  "$SKEWADJ_SIM" new pc --at "$at" --offset "$offset"
  [ "${learned:-yes}" = no ] || learned "$offset" "$at" >skewadj.inf
  rc=0
  printf '%s\n' "$@" | "$STATUS" --compare >out 2>err || rc=$?
}

# Enter at a whole minute with a factor learned, the time typed otherwise.
# true time | RTC offset | input lines (; between) | reference | offset | correction
rows=(
  "2026-05-01 08:00:00.000|3.4||08:00:00, the nearest whole minute|+3.4 s, the RTC is fast|skewadj -3"
  "2026-05-01 08:00:00.000|3.6||08:00:00, the nearest whole minute|+3.6 s, the RTC is fast|skewadj -4"
  "2026-05-01 08:00:00.000|-3.4||08:00:00, the nearest whole minute|-3.4 s, the RTC is slow|skewadj 3"
  "2026-05-01 08:00:00.000|-3.6||08:00:00, the nearest whole minute|-3.6 s, the RTC is slow|skewadj 4"
  "2026-05-01 08:00:00.000|19.8||08:00:00, the nearest whole minute|+19.8 s, the RTC is fast|skewadj -20"
  "2026-05-01 08:00:00.000|0.7||08:00:00, the nearest whole minute|+0.7 s, the RTC is fast|skewadj -1"
  "2026-05-01 08:00:00.000|0.3||08:00:00, the nearest whole minute|+0.3 s, the RTC is fast|none needed: the RTC is right to within half a second"
  "2026-05-01 08:00:00.000|-0.4||08:00:00, the nearest whole minute|-0.4 s, the RTC is slow|none needed: the RTC is right to within half a second"
  "2026-05-01 08:00:00.000|0||08:00:00, the nearest whole minute|+0.0 s, the RTC is right|none needed: the RTC is right to within half a second"
  # the milliseconds: each a few of them from a tenth's rounding edge
  "2026-05-01 08:00:00.000|3.447||08:00:00, the nearest whole minute|+3.4 s, the RTC is fast|skewadj -3"
  "2026-05-01 08:00:00.000|3.453||08:00:00, the nearest whole minute|+3.5 s, the RTC is fast|skewadj -3"
  "2026-05-01 08:00:00.000|3.503||08:00:00, the nearest whole minute|+3.5 s, the RTC is fast|skewadj -4"
  "2026-05-01 08:00:00.000|-7.253||08:00:00, the nearest whole minute|-7.3 s, the RTC is slow|skewadj 7"
  "2026-05-01 08:00:00.000|-7.447||08:00:00, the nearest whole minute|-7.4 s, the RTC is slow|skewadj 7"
  "2026-05-01 08:00:00.000|0.453||08:00:00, the nearest whole minute|+0.5 s, the RTC is fast|none needed: the RTC is right to within half a second"
  "2026-05-01 08:00:00.000|-0.547||08:00:00, the nearest whole minute|-0.5 s, the RTC is slow|skewadj 1"
  # across midnight, both ways
  "2026-05-02 00:00:00.000|-1.2||00:00:00, the nearest whole minute|-1.2 s, the RTC is slow|skewadj 1"
  "2026-05-01 23:59:59.000|2.7|23:59:59|23:59:59, as typed|+2.7 s, the RTC is fast|skewadj -3"
  "2026-05-02 00:00:01.000|-2.7|0:00:01|00:00:01, as typed|-2.7 s, the RTC is slow|skewadj 3"
  # typed times: H:MM, HH:MM:SS, blanks around
  "2026-05-01 08:00:00.000|3.4|8:00|08:00:00, as typed|+3.4 s, the RTC is fast|skewadj -3"
  "2026-05-01 08:00:30.000|-42.5|  08:00:30 |08:00:30, as typed|-42.5 s, the RTC is slow|skewadj 43"
  "2026-05-01 17:45:00.000|125.2|17:45|17:45:00, as typed|+125.2 s, the RTC is fast|skewadj -125"
  # a line that is no time is asked again
  "2026-05-01 08:00:00.000|3.4|eight;8.00;25:00;8:60;8:5;08:00:0;8:00:00:00;8:00|08:00:00, as typed|+3.4 s, the RTC is fast|skewadj -3"
  "2026-05-01 08:00:00.000|-3.4|now;|08:00:00, the nearest whole minute|-3.4 s, the RTC is slow|skewadj 3"
  "2026-05-01 08:00:00.000|-3.4|8:00$(printf '%0300d' 0);|08:00:00, the nearest whole minute|-3.4 s, the RTC is slow|skewadj 3"
  # nothing learned (a row marked so): the time must be typed, and is asked
  # for; the first comparison's wait for the tick took the PC's true time on
  # by a second
  "2026-05-01 08:00:00.000|25|;;08:00:01|08:00:01, as typed|+25.0 s, the RTC is fast|skewadj -25|no"
  "2026-05-01 08:00:00.000|-3|;07:59:60;8:00:01|08:00:01, as typed|-3.0 s, the RTC is slow|skewadj 3|no"
  # a whole minute further than the nearest: the factor expects it
  "2026-05-01 08:00:00.000|45||08:00:00, the whole minute that fits the error expected|+45.0 s, the RTC is fast|skewadj -45"
  "2026-05-01 08:00:00.000|-31.2||08:00:00, the whole minute that fits the error expected|-31.2 s, the RTC is slow|skewadj 31"
  # half an hour or more is no drift: an hour's difference of timescale
  "2026-05-01 08:00:00.000|3.4|09:00|09:00:00, as typed|-3596.6 s, the RTC is slow|none: half an hour or more is no drift; was the time typed in UTC, as the RTC keeps it?"
  "2026-05-01 08:00:00.000|1800|8:00|08:00:00, as typed|+1800.0 s, the RTC is fast|none: half an hour or more is no drift; was the time typed in UTC, as the RTC keeps it?"
  "2026-05-01 08:00:00.000|1799.4|8:00|08:00:00, as typed|+1799.4 s, the RTC is fast|skewadj -1799"
)
for row in "${rows[@]}"; do
  IFS='|' read -r at offset input reference want_offset correction learned <<<"$row"
  IFS=';' read -r -a lines <<<"$input"
  [ "${#lines[@]}" -gt 0 ] || lines=('')
  [[ $input == *';' ]] && lines+=('')
  compare "$at" "$offset" "${lines[@]}"
  case="$at, offset $offset, input '$input'"
  [ "$rc" -eq 0 ] || fail "$case: exit $rc $(cat err)"
  [ "$(value out reference)" = "$reference" ] || fail "$case: reference $(value out reference)"
  [ "$(value out offset)" = "$want_offset" ] || fail "$case: offset $(value out offset)"
  [ "$(value out correction)" = "$correction" ] || fail "$case: correction $(value out correction)"
  # A whole minute tells the error expected too; a clock found right is
  # recorded as a check, the correction it read in its total's place.
  lines=$([[ $reference == *"as typed" ]] && echo 4 || echo 5)
  if [[ $correction == "none needed"* ]]; then
    lines=$((lines + 1))
    [ "$(value out journal)" = "the check recorded, a reading for the fit" ] || fail "$case: $(cat out)"
    tail -n 1 skewadj.jnl | awk -v off="$offset" '{ exit !($1 == "check" && $4 == "+0" && $7 + off == 0) }' ||
      fail "$case: $(tail -n 1 skewadj.jnl)"
  elif [ -e skewadj.jnl ]; then
    fail "$case: a journal written: $(cat skewadj.jnl)"
  fi
  [ "$(wc -l <out)" -eq "$lines" ] || fail "$case: $(cat out)"
  if "$SKEWADJ_SIM" log pc | grep -v '^1A 0[24] '; then fail "$case: a request other than a reading of the clock"; fi
done
learned=yes

# The RTC's reading at the moment, the timescale, and the dialogue on the
# standard error stream: asked once more for a line that is no time.
compare "2026-05-01 08:00:00.000" 3.4 "eight" ""
[ "$(value out rtc)" = "08:00:03.4 UTC" ] || fail "rtc line: $(cat out)"
prompt="Compare the RTC with a reference clock (a phone, a radio clock, a GPS receiver).
Press Enter at the moment the reference shows a whole minute, or
type the time it is about to show, in UTC as the RTC keeps it (HH:MM or
HH:MM:SS), and press Enter at the moment it shows that time.
> "
printf '%sNot a time of day: type HH:MM or HH:MM:SS, or nothing at a whole minute.\n> ' "$prompt" | cmp -s - err ||
  fail "dialogue: $(cat err)"
learned=no compare "2026-05-01 08:00:00.000" -25 ""
[ "$rc" -eq 1 ] && [ ! -s out ] || fail "nothing learned, then no input: exit $rc $(cat out)"
printf '%sThe RTC read 07:59:35.0, and there is no drift learned in skewadj.inf to
tell which whole minute the reference showed. Watch it again, and
type the time it is about to show, in UTC as the RTC keeps it (HH:MM or
HH:MM:SS), and press Enter at the moment it shows that time.
> \nNo comparison was made: the input ended.\n' "$prompt" | cmp -s - err || fail "nothing learned: $(cat err)"

# No input at all: nothing compared, nothing but reading requests.
rm -f pc
"$SKEWADJ_SIM" new pc --at "2026-05-01 08:00:00.000" --offset 3.4
rc=0
"$STATUS" --compare </dev/null >out 2>err || rc=$?
[ "$rc" -eq 1 ] && [ ! -s out ] && [ "$(tail -n 1 err)" = "No comparison was made: the input ended." ] ||
  fail "no input: exit $rc $(cat out err)"

# The machine: a stopped RTC is found at the moment, a refused read before
# the user is asked anything.
cp pc running
"$SKEWADJ_SIM" set pc --stopped yes
rc=0
echo | "$STATUS" --compare >out 2>err || rc=$?
[ "$rc" -eq 4 ] && [ ! -s out ] && [ "$(tail -n 1 err)" = "> Real-time clock is not running." ] ||
  fail "stopped RTC: exit $rc $(cat out err)"
cp running pc
"$SKEWADJ_SIM" set pc --fail rtc-read
rc=0
echo | "$STATUS" --compare >out 2>err || rc=$?
[ "$rc" -eq 4 ] && [ ! -s out ] && [ "$(wc -l <err)" -eq 1 ] && grep -q 'rtc-read' err ||
  fail "refused read: exit $rc $(cat out err)"

# The command given, with the file named by -f quoted for the shell: read
# back by bash it names the same file, and run it corrects the PC's RTC to
# within half a second.
for file in "plain.inf" "with space.inf" "it's.inf" "\$HOME;rm -rf x.inf" "tab	and
newline.inf" "-dash.inf"; do
  rm -f pc
  "$SKEWADJ_SIM" new pc --at "2026-05-01 08:00:00.000" --offset 13.7
  learned 13.7 "2026-05-01 08:00:00" >"$file"
  rc=0
  echo | "$STATUS" -f "$file" --compare >out 2>err || rc=$?
  [ "$rc" -eq 0 ] || fail "-f '$file': exit $rc $(cat err)"
  command=$(value out correction)
  eval "words=($command)"
  # shellcheck disable=SC2154
  [ "${#words[@]}" -eq 4 ] && [ "${words[0]}" = skewadj ] && [ "${words[1]}" = -f ] &&
    [ "${words[2]}" = "$file" ] && [ "${words[3]}" = -14 ] || fail "-f '$file': command $command"
  [[ $command == *$'\t'* || $command == *$'\n'* ]] && fail "-f '$file': a control character printed: $command"
  "$SKEWADJ" "${words[@]:1}" || fail "-f '$file': the command failed"
  error=$("$SKEWADJ_SIM" show pc | sed -n 's/^rtc-error //p')
  awk -v e="$error" 'BEGIN { exit !(e >= -0.5 && e <= 0.5) }' || fail "-f '$file': after the command the RTC is $error s off"
done

# The options the comparison excludes, and its help.
for arguments in "--compare --json" "--prometheus --compare" "--compare -n" "--compare --output x"; do
  rc=0
  # shellcheck disable=SC2086
  "$STATUS" $arguments >out 2>err </dev/null || rc=$?
  [ "$rc" -eq 1 ] && [ "$(head -n 1 err)" = "Option --compare excludes -n, --json, --prometheus and --output." ] ||
    fail "$arguments: exit $rc $(cat err)"
done
grep -qx '       skewadj-status \[-f inf_file\] --compare' <("$STATUS" --help) || fail "--help: $("$STATUS" --help)"

[ "$failures" -eq 0 ]
