#!/usr/bin/env bash
# The journal beside the information file: its bytes after each operation.
source "$(dirname "$0")/lib.sh"
export SKEWADJ_MACHINE=sim:$work/pc

run() {
  rc=0
  "$SKEWADJ" "$@" >out 2>err || rc=$?
  [ "$rc" -eq 0 ] || fail "skewadj $*: exit $rc $(cat err)"
  [ -s err ] && fail "skewadj $*: said $(cat err)"
  return 0
}

# Install, a hand correction, an automatic run, an hour, a reset, one more
# automatic run: a line each, the totals carried along.
"$SKEWADJ_SIM" new pc --at "1993-04-02 10:00:00.500"
run -i
"$SKEWADJ_SIM" advance pc 1d
run -25
"$SKEWADJ_SIM" advance pc 1d
run
run +h
run -r
"$SKEWADJ_SIM" advance pc 3d
run
record 'skewadj journal 1' \
  'install 1993-04-02 10:00:01.000 +0 0.000000000000 0.000000000000 0.000000 0 +0' \
  'manual 1993-04-03 10:00:02.000 -25 -0.0002894255481720 0.000000000000 -25.00000 0 +0' \
  'auto 1993-04-04 09:59:40.000 -50 -0.0002894255481720 -0.006656787609991 -75.00000 1 -50' \
  'hour 1993-04-04 09:58:53.000 +3600 - - - 1 -50' \
  'reset 1993-04-04 10:58:55.000 +0 -0.0002894255481720 0.000000000000 0.000000 1 -50' \
  'auto 1993-04-07 10:58:56.000 -75 -0.0002894255481720 -0.01939151173057 -75.00000 2 -125' >want
cmp -s want skewadj.jnl || fail "journal: $(diff <(tr -d '\r' <want) <(tr -d '\r' <skewadj.jnl))"

# An hour step without a journal begins none; -f names the journal's path too.
"$SKEWADJ_SIM" new pc2 --at "1993-04-02 10:00:00.500"
SKEWADJ_MACHINE=sim:$work/pc2 run -f other +h
[ -e other.jnl ] && fail "an hour step began a journal"
mkdir -p dir.d
SKEWADJ_MACHINE=sim:$work/pc2 run -f dir.d/clock -i
SKEWADJ_MACHINE=sim:$work/pc2 run -f dir.d/CLOCK.INF -i
[ "$(ls dir.d)" = "$(printf '%s\n' CLOCK.INF CLOCK.JNL clock clock.jnl)" ] || fail "journals beside dir.d/clock and CLOCK.INF: $(ls dir.d)"

[ "$failures" -eq 0 ]
