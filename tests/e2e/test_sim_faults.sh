#!/usr/bin/env bash
# A simulated PC that refuses: a stopped RTC, each injected fault, and state
# files that are missing, damaged or of another kind. Exit code 4, one line.
source "$(dirname "$0")/lib.sh"


# run PC OP expected-stderr: skewadj must end with code 4 and that one line.
expect_refusal() {
  local pc=$1 op=$2 message=$3 rc=0
  SKEWADJ_MACHINE=sim:$pc "$SKEWADJ" "$op" >out 2>err || rc=$?
  [ "$rc" -eq 4 ] || fail "$pc $op: exit $rc"
  [ ! -s out ] || fail "$pc $op: wrote to stdout"
  printf '%s\n' "$message" | cmp -s - err || fail "$pc $op: stderr $(od -c err | head -3)"
}

show_line() { "$SKEWADJ_SIM" show "$1" | sed -n "$2p"; }

# A stopped RTC: the wait gives up after 2 s of the PC's own time, the first
# reading and 2000 more; the state (true time moved on) is still written back.
"$SKEWADJ_SIM" new stopped --at '2026-03-15 10:20:30.400'
"$SKEWADJ_SIM" set stopped --stopped yes
expect_refusal stopped +h 'Real-time clock is not running.'
"$SKEWADJ_SIM" log stopped | cmp -s - <(echo '1A 02 CX=1020 DX=3000 *2001') || fail "stopped log: $("$SKEWADJ_SIM" log stopped)"
[ "$(show_line stopped 1)" = 'true 2026-03-15 10:20:32.401' ] || fail "stopped true: $(show_line stopped 1)"
[ "$(show_line stopped 2)" = 'rtc 2026-03-15 10:20:30.400' ] || fail "stopped rtc: $(show_line stopped 2)"
[ "$(show_line stopped 6)" = 'rtc-state stopped' ] || fail "stopped state"
# Started again, it runs on from where it stood.
"$SKEWADJ_SIM" set stopped --stopped no
"$SKEWADJ_SIM" advance stopped 1s
[ "$(show_line stopped 2)" = 'rtc 2026-03-15 10:20:31.400' ] || fail "restarted rtc: $(show_line stopped 2)"

# Each injected fault: fault | the log of the run | rtc-error | dos-error
rows=(
  "rtc-read|1A 02 CX=0000 DX=0000 FAILED|+0.000|+0.000"
  "rtc-set|1A 02 CX=1020 DX=3000 *1000;1A 02 CX=1020 DX=3100;1A 03 CX=1120 DX=3100 FAILED|+0.000|+0.000"
  "dos-set|1A 02 CX=1020 DX=3000 *1000;1A 02 CX=1020 DX=3100;1A 03 CX=1120 DX=3100;21 2D CX=0B14 DX=1F32 FAILED|+3599.999|+0.000"
)
for row in "${rows[@]}"; do
  IFS='|' read -r fault lines rtc_error dos_error <<<"$row"
  "$SKEWADJ_SIM" new "$fault" --at '2026-03-15 10:20:30'
  "$SKEWADJ_SIM" set "$fault" --fail "$fault"
  service=$(tr ';' '\n' <<<"$lines" | tail -1 | cut -c1-5)
  expect_refusal "$fault" +h "Simulated PC '$fault': request $service refused (injected fault $fault)."
  tr ';' '\n' <<<"$lines" | cmp -s - <("$SKEWADJ_SIM" log "$fault") || fail "$fault log: $("$SKEWADJ_SIM" log "$fault")"
  [ "$(show_line "$fault" 4)" = "rtc-error $rtc_error" ] || fail "$fault: $(show_line "$fault" 4)"
  [ "$(show_line "$fault" 5)" = "dos-error $dos_error" ] || fail "$fault: $(show_line "$fault" 5)"
  # Without the fault the same PC answers again.
  "$SKEWADJ_SIM" set "$fault" --fail none
  SKEWADJ_MACHINE=sim:$fault "$SKEWADJ" -h || fail "$fault: -h after --fail none"
done

# State files that cannot be used: each one is left as it was. The text of
# version 2, which still loads, is the body of a version 3 slot under its
# own version line.
"$SKEWADJ_SIM" new good --at '2026-03-15 10:20:30'
{ echo 'skewadj-sim state 2'; sed -n '/^true /,/^end$/p' good; } >good2
sed '3s/running/runing/' good2 >damaged
head -n -1 good2 >truncated
sed '1s/state 2/state 9/' good2 >version9
printf 'true 1\n' >other
# Clocks no register can hold: an RTC in the year 10000 (true time 4 s before
# its start), a DOS clock before the year 1.
sed '2s/.*/true 315544377596000/;3s/^rtc [0-9]* /rtc 315544377600000 /' good2 >past9999
sed '4s/^dos [0-9]* /dos -1 /' good2 >before1
# Version 3: a slot whose body does not match its check, a slot size that is
# not a whole number of pages.
sed '5s/running/runing/' good >unchecked
sed '2s/4096/4000/' good >oddslots
mkdir directory
mkfifo fifo
# file | message after "Simulated PC 'FILE': "
rows=(
  'absent|cannot open state file: No such file or directory.'
  'damaged|state file is damaged (line 3).'
  'truncated|state file is damaged (line 8).'
  'version9|state file of unknown version '"'9'"'.'
  'unchecked|state file is damaged (no whole slot).'
  'oddslots|state file is damaged (line 2).'
  'past9999|state file is damaged (line 3).'
  'before1|state file is damaged (line 4).'
  'other|not a simulated PC'"'"'s state file.'
  'directory|state file is not a regular file.'
  'fifo|state file is not a regular file.'
)
for row in "${rows[@]}"; do
  IFS='|' read -r file message <<<"$row"
  if [ -f "$file" ]; then cp "$file" "$file.before"; fi
  for op in +h -h; do expect_refusal "$file" "$op" "Simulated PC '$file': $message"; done
  if [ -f "$file" ]; then cmp -s "$file" "$file.before" || fail "$file was changed"; fi
  # skewadj-sim refuses it too, with the same reason and exit code 2.
  rc=0
  "$SKEWADJ_SIM" show "$file" >out 2>err || rc=$?
  [ "$rc" -eq 2 ] && [ ! -s out ] || fail "show $file: exit $rc"
  printf 'skewadj-sim: %s: %s\n' "$file" "$message" | cmp -s - err || fail "show $file: $(cat err)"
done
# The RTC beyond the year 9999 once let -r and the automatic run write a
# five-digit year that every later run refused; now neither touches the file.
record '      0.000000000000' '      0.000000000000' '            0.000000' '03/15/2026, 10:20:30' \
  '03/15/2026, 10:20:30' >skewadj.inf
cp skewadj.inf skewadj.before
for op in -r ""; do
  rc=0
  SKEWADJ_MACHINE=sim:past9999 "$SKEWADJ" $op 2>err || rc=$?
  [ "$rc" -eq 4 ] || fail "past9999 '$op': exit $rc"
  printf "Simulated PC 'past9999': state file is damaged (line 3).\n" | cmp -s - err || fail "past9999 '$op': $(cat err)"
  cmp -s skewadj.inf skewadj.before || fail "past9999 '$op' wrote $(tr '\r\n' ' |' <skewadj.inf)"
done

# At the calendar's last millisecond every request is refused and takes no
# time, so the PC never reaches a year it could not hold and still loads.
"$SKEWADJ_SIM" new end --at '9999-12-31 23:59:59'
end_refusal="Simulated PC 'end': request 1A 02 refused (the simulated calendar ends with the year 9999)."
expect_refusal end +h "$end_refusal"
printf '%s\n' '1A 02 CX=2359 DX=5900 *999' '1A 02 CX=2359 DX=5900 FAILED' | cmp -s - <("$SKEWADJ_SIM" log end) ||
  fail "end log: $("$SKEWADJ_SIM" log end | tr '\n' ' ')"
expect_refusal end -r "$end_refusal"
[ "$(show_line end 2)" = 'rtc 9999-12-31 23:59:59.999' ] || fail "end rtc: $(show_line end 2)"

# A run that needs no clock never opens the state; none of the runs made one.
rc=0
SKEWADJ_MACHINE=sim:absent "$SKEWADJ" -? >/dev/null 2>&1 || rc=$?
[ "$rc" -eq 1 ] || fail "-? with an absent PC: exit $rc"
[ ! -e absent ] || fail "a run made the absent state file"

[ "$failures" -eq 0 ]
