#!/usr/bin/env bash
# Each setting of the simulated PC is saved before it is answered: one that
# cannot be saved is refused and leaves the clocks as they were, one that was
# saved stays whatever fails later, and a save in the middle of a run keeps
# other runs waiting. strace fails or holds up the writes and syncs of the
# state's slots.
source "$(dirname "$0")/lib.sh"

needs_strace || exit 77

# One day at 0.001 s a second earns 86 s: the step sets the RTC's time and
# the DOS time, then the run saves its reads at the end: three slots written
# in place, each one's data synced.
owed() {
  rm -f pc skewadj.inf
  "$SKEWADJ_SIM" new pc --at '1993-04-02 10:00:00.500'
  record '   0.001000000000000' '      0.000000000000' '            0.000000' \
    '04/01/1993, 10:00:01' '04/01/1993, 10:00:01' >skewadj.inf
  cp skewadj.inf old.inf
}
owed
SKEWADJ_MACHINE=sim:pc "$SKEWADJ" >/dev/null
cp skewadj.inf new.inf

# The call that fails and its turn | the line on stderr | the file | rtc-error | dos-error | the set requests in the log
# (a failed sync's slot is overwritten by a write of its own, so the turns
# count the calls of a run without faults)
rows=(
  "pwrite64 1|request 1A 03 refused (cannot write state file: Input/output error).|old|+0.000|+0.000|1A 03 CX=1001 DX=2800 FAILED"
  "fdatasync 1|request 1A 03 refused (cannot write state file: Input/output error).|old|+0.000|+0.000|1A 03 CX=1001 DX=2800 FAILED"
  "pwrite64 2|request 21 2D refused (cannot write state file: Input/output error).|new|+85.999|+0.000|1A 03 CX=1001 DX=2800;21 2D CX=0A01 DX=1C32 FAILED"
  "fdatasync 2|request 21 2D refused (cannot write state file: Input/output error).|new|+85.999|+0.000|1A 03 CX=1001 DX=2800;21 2D CX=0A01 DX=1C32 FAILED"
  "pwrite64 3|cannot write state file: Input/output error.|new|+85.999|+86.498|1A 03 CX=1001 DX=2800;21 2D CX=0A01 DX=1C32"
  "fdatasync 3|cannot write state file: Input/output error.|new|+85.999|+86.498|1A 03 CX=1001 DX=2800;21 2D CX=0A01 DX=1C32"
)
for row in "${rows[@]}"; do
  IFS='|' read -r fault message file rtc_error dos_error sets <<<"$row"
  read -r call when <<<"$fault"
  owed
  rc=0
  SKEWADJ_MACHINE=sim:pc strace -qq -o /dev/null -e trace="$call" -e inject="$call":error=EIO:when="$when" \
    "$SKEWADJ" >out 2>err || rc=$?
  [ "$rc" -eq 4 ] || fail "$fault: exit $rc"
  printf "Simulated PC 'pc': %s\n" "$message" | cmp -s - err || fail "$fault: stderr $(cat err)"
  cmp -s skewadj.inf "$file.inf" || fail "$fault: the file is not its $file bytes"
  show=$("$SKEWADJ_SIM" show pc)
  [ "$(sed -n 4p <<<"$show")" = "rtc-error $rtc_error" ] && [ "$(sed -n 5p <<<"$show")" = "dos-error $dos_error" ] ||
    fail "$fault: $show"
  tr ';' '\n' <<<"$sets" | cmp -s - <("$SKEWADJ_SIM" log pc | grep -v '^1A 0[24] ') ||
    fail "$fault: log $("$SKEWADJ_SIM" log pc)"
  ls pc.new.* >/dev/null 2>&1 && fail "$fault: a new state file was left behind"
done

# A file of version 2 is replaced at its first save: when the directory's
# sync after the rename fails (the fifth fsync, the journal made anew), the
# setting is refused and the save at the end puts back the state without it.
owed
rm -f skewadj.jnl
{ echo 'skewadj-sim state 2'; sed -n '/^true /,/^end$/p' pc; } >text
mv text pc
rc=0
SKEWADJ_MACHINE=sim:pc strace -qq -o /dev/null -e trace=fsync -e inject=fsync:error=EIO:when=5 "$SKEWADJ" >out 2>err ||
  rc=$?
[ "$rc" -eq 4 ] || fail "directory sync: exit $rc"
printf "Simulated PC 'pc': request 1A 03 refused (cannot sync state directory: Input/output error).\n" | cmp -s - err ||
  fail "directory sync: stderr $(cat err)"
[ "$("$SKEWADJ_SIM" show pc | sed -n 4p)" = 'rtc-error +0.000' ] && [ "$(head -1 pc)" = 'skewadj-sim state 4' ] ||
  fail "directory sync: $(head -1 pc) $("$SKEWADJ_SIM" show pc)"

# A slot whose sync failed holds nothing, though its bytes are in the file:
# with the run killed before its end save (at the fourth fsync, skewadj's own
# after the refusal, the journal made anew), the PC is as the setting found it.
for when in 1 2; do
  owed
  rm -f skewadj.jnl
  rc=0
  SKEWADJ_MACHINE=sim:pc strace -qq -o /dev/null -e trace=fdatasync,fsync -e inject=fdatasync:error=EIO:when="$when" \
    -e inject=fsync:signal=KILL:when=4 "$SKEWADJ" >out 2>err || rc=$?
  [ "$rc" -eq 137 ] || fail "fdatasync $when: exit $rc, not killed"
  expected=$([ "$when" = 1 ] && echo '+0.000 +0.000' || echo '+85.999 +0.000')
  [ "$("$SKEWADJ_SIM" show pc | sed -n 's/^\(rtc\|dos\)-error //p' | paste -sd' ')" = "$expected" ] ||
    fail "fdatasync $when, then killed: $("$SKEWADJ_SIM" show pc)"
done

# A run that starts while another is held up just after saving its step
# waits for the other's end; the PC then holds both whole steps, one after
# the other.
rm -f pc
"$SKEWADJ_SIM" new pc --at '2026-03-15 10:20:30'
SKEWADJ_MACHINE=sim:pc strace -qq -o /dev/null -e trace=fdatasync -e inject=fdatasync:delay_exit=400000:when=1 \
  "$SKEWADJ" +h &
first=$!
for _ in $(seq 500); do grep -aq '^1A 03 ' pc && break; sleep 0.01; done
grep -aq '^1A 03 ' pc || fail "the first step was not saved"
SKEWADJ_MACHINE=sim:pc "$SKEWADJ" +h &
second=$!
wait "$first" || fail "first step"
wait "$second" || fail "second step"
[ "$("$SKEWADJ_SIM" show pc | sed -n 4p)" = 'rtc-error +7199.998' ] || fail "two hours: $("$SKEWADJ_SIM" show pc)"
"$SKEWADJ_SIM" log pc | grep -v '^1A 0[24] ' | cut -c1-5 | tr '\n' ' ' >sets
[ "$(cat sets)" = '1A 03 21 2D 1A 03 21 2D ' ] || fail "the steps interleaved: $(cat sets)"

# The log grows with each run; the run whose state outgrows the slots
# replaces the file by one with larger slots, once, and nothing is lost: 25
# hours forward and 25 back, a millisecond lost to each step.
rm -f pc skewadj.jnl
"$SKEWADJ_SIM" new pc --at '2026-03-15 10:20:30'
inode=$(stat -c %i pc)
replaced=0
for run in $(seq 50); do
  op=$([ $((run % 2)) -eq 1 ] && echo +h || echo -h)
  SKEWADJ_MACHINE=sim:pc "$SKEWADJ" "$op" >/dev/null || fail "run $run: exit $?"
  [ "$(stat -c %i pc)" = "$inode" ] || { replaced=$((replaced + 1)); inode=$(stat -c %i pc); }
done
[ "$replaced" -eq 1 ] && [ "$(sed -n 2p pc)" = 'slots 8192' ] || fail "replaced $replaced times: $(sed -n 2p pc)"
[ "$("$SKEWADJ_SIM" log pc | grep -c '^1A 03 ')" -eq 50 ] || fail "grown log: $("$SKEWADJ_SIM" log pc | grep -c '^1A 03 ')"
[ "$("$SKEWADJ_SIM" show pc | sed -n 4p)" = 'rtc-error -0.050' ] || fail "grown: $("$SKEWADJ_SIM" show pc)"
ls pc.new.* >/dev/null 2>&1 && fail "growth left a new state file behind"

[ "$failures" -eq 0 ]
