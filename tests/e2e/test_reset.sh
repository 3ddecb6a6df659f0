#!/usr/bin/env bash
# Reset: the factor's line is kept, the rest starts over at the reading.
source "$(dirname "$0")/lib.sh"
export SKEWADJ_MACHINE=sim:$work/pc

"$SKEWADJ_SIM" new pc --at "1993-04-02 10:00:00.500"
record ' -3.472222222222e-05' '    -0.3125000000000' '           -27.00000' \
  '04/02/1993, 07:58:41' '03/15/1993, 08:05:09' 'a seventh line' >skewadj.inf
rc=0
"$SKEWADJ" -r >out 2>err || rc=$?
[ "$rc" -eq 0 ] || fail "reset: exit $rc $(cat err)"
[ -s err ] || [ -s out ] && fail "reset: wrote $(cat out err)"
record ' -3.472222222222e-05' '      0.000000000000' '            0.000000' \
  '04/02/1993, 10:00:01' '04/02/1993, 10:00:01' 'a seventh line' | cmp -s - skewadj.inf ||
  fail "reset: file is $(tr '\r\n' ' |' <skewadj.inf)"
if grep -q '^1A 0[35]\|^21' <("$SKEWADJ_SIM" log pc); then fail "reset: set a clock"; fi

# Reset directly after install gives the install's file, with the new time.
"$SKEWADJ" -f new.inf -i
"$SKEWADJ_SIM" advance pc 1d
"$SKEWADJ" -f new.inf -r
record '      0.000000000000' '      0.000000000000' '            0.000000' \
  '04/03/1993, 10:00:03' '04/03/1993, 10:00:03' | cmp -s - new.inf ||
  fail "reset after install: file is $(tr '\r\n' ' |' <new.inf)"

[ "$failures" -eq 0 ]
