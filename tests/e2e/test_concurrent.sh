#!/usr/bin/env bash
# Automatic runs started together on one PC take turns: the correction owed
# is applied once, by whichever runs first; the others find it recorded.
source "$(dirname "$0")/lib.sh"
export SKEWADJ_MACHINE=sim:$work/pc

for round in 1 2 3; do
  rm -f pc
  "$SKEWADJ_SIM" new pc --at "1993-04-02 10:00:00.500"
  # One day at 0.001 s a second earns 86.4 s; a few seconds more earn nothing.
  printf '%s\r\n' '   0.001000000000000' '      0.000000000000' '            0.000000' \
    '04/01/1993, 10:00:01' '04/01/1993, 10:00:01' >skewadj.inf
  pids=()
  for run in 1 2 3 4; do
    "$SKEWADJ" >"out$run" 2>"err$run" &
    pids+=($!)
  done
  for run in 1 2 3 4; do
    rc=0
    wait "${pids[$((run - 1))]}" || rc=$?
    [ "$rc" -eq 0 ] || fail "round $round, run $run: exit $rc $(cat "err$run")"
  done
  [ "$(sed -n 3p skewadj.inf)" = '            86.00000'$'\r' ] || fail "round $round: total $(sed -n 3p skewadj.inf)"
  "$SKEWADJ_SIM" log pc >log
  [ "$(grep -c '^1A 03' log)" -eq 1 ] || fail "round $round: steps $(grep '^1A 03' log | tr '\n' ' ')"
  error=$("$SKEWADJ_SIM" show pc | sed -n 's/^rtc-error //p')
  awk -v e="$error" 'BEGIN { exit !(e > 85.9 && e < 86.1) }' || fail "round $round: rtc-error $error"
done

[ "$failures" -eq 0 ]
