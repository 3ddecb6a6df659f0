#!/usr/bin/env bash
# Runs on one simulated PC take turns: a run waits while another holds the
# PC, and then works on the state that the other left, even one renamed in.
source "$(dirname "$0")/lib.sh"

wait_for_file() { for _ in $(seq 500); do [ -e "$1" ] && return 0; sleep 0.01; done; fail "no $1"; }

# Two steps started while the PC is held: both wait, then run one after the
# other, so both hours are applied and the log holds two whole steps.
"$SKEWADJ_SIM" new pc --at '2026-03-15 10:20:30'
flock pc -c 'touch held; while [ ! -e release ]; do sleep 0.01; done' &
holder=$!
wait_for_file held
SKEWADJ_MACHINE=sim:pc "$SKEWADJ" +h &
first=$!
SKEWADJ_MACHINE=sim:pc "$SKEWADJ" +h &
second=$!
sleep 0.3
# The state file itself, read without its lock: no request yet.
[ "$(sed -n '/^log$/,$p' pc)" = $'log\nend' ] || fail "a step ran while the PC was held"
touch release
wait "$holder"
wait "$first" || fail "first step"
wait "$second" || fail "second step"
[ "$("$SKEWADJ_SIM" show pc | sed -n 4p)" = 'rtc-error +7199.998' ] || fail "two hours: $("$SKEWADJ_SIM" show pc)"
[ "$("$SKEWADJ_SIM" log pc | grep -c '^1A 03 ')" -eq 2 ] && [ "$("$SKEWADJ_SIM" log pc | grep -c '^21 2D ')" -eq 2 ] ||
  fail "log: $("$SKEWADJ_SIM" log pc)"

# A new state renamed over the held one: the waiting run steps the new one.
"$SKEWADJ_SIM" new pc2 --at '2030-06-01 12:00:00'
"$SKEWADJ_SIM" new replacement --at '2031-07-01 08:00:00'
rm -f held release
flock pc2 -c 'touch held; while [ ! -e release ]; do sleep 0.01; done; mv replacement pc2' &
holder=$!
wait_for_file held
SKEWADJ_MACHINE=sim:pc2 "$SKEWADJ" -h &
run=$!
sleep 0.2
touch release
wait "$holder"
wait "$run" || fail "step after the rename"
[ "$("$SKEWADJ_SIM" show pc2 | sed -n 2p)" = 'rtc 2031-07-01 07:00:01.002' ] || fail "renamed: $("$SKEWADJ_SIM" show pc2)"

[ "$failures" -eq 0 ]
