#!/usr/bin/env bash
# Automatic and manual adjustment through crafted files: the rounding cases,
# the 16-bit limit, the factor after a manual step, a setting, the file byte
# for byte and the step the simulated PC saw. A factor beyond any drift (300
# ppm, 0.625) made on purpose is used as it stands.
source "$(dirname "$0")/lib.sh"
export SKEWADJ_MACHINE=sim:$work/pc

BASE='04/01/1993, 10:00:00'

# Every run starts at 10:00:00.500 on 2 April 1993: the reading before the
# step is 10:00:01, a step starts at the tick into 10:00:02, and the reading
# after it is taken at the next tick. last_adjust 09:59:57 makes E = 4 s.
adjust() {  # arguments... ; exit code in rc, requests in log
  rm -f pc
  "$SKEWADJ_SIM" new pc --at "1993-04-02 10:00:00.500"
  rc=0
  "$SKEWADJ" "$@" >out 2>err || rc=$?
  "$SKEWADJ_SIM" log pc >log
  [ -s out ] && fail "skewadj $*: wrote to the standard output"
  return 0
}

# factor | residue | last_adjust | new residue | new total | new last_adjust | RTC set (- for none)
rows=(
  "     0.6250000000000|      0.000000000000|04/02/1993, 09:59:57|    -0.5000000000000|            3.000000|04/02/1993, 10:00:06|1A 03 CX=1000 DX=0500"
  "    -0.6250000000000|      0.000000000000|04/02/1993, 09:59:57|     0.5000000000000|           -3.000000|04/02/1993, 10:00:00|1A 03 CX=0959 DX=5900"
  "     0.1875000000000|     0.2500000000000|04/02/1993, 09:59:57|      0.000000000000|            1.000000|04/02/1993, 10:00:04|1A 03 CX=1000 DX=0300"
  "    -0.1875000000000|     0.2500000000000|04/02/1993, 09:59:57|     0.5000000000000|           -1.000000|04/02/1993, 10:00:02|1A 03 CX=1000 DX=0100"
  "    0.06250000000000|    -0.5000000000000|04/02/1993, 09:59:57|    -0.2500000000000|            0.000000|04/02/1993, 10:00:02|-"
  "      0.000000000000|    -0.5000000000000|04/02/1993, 09:59:57|    -0.5000000000000|            0.000000|04/02/1993, 10:00:02|-"
  "      0.000000000000|     0.5000000000000|04/02/1993, 09:59:57|    -0.5000000000000|            1.000000|04/02/1993, 10:00:04|1A 03 CX=1000 DX=0300"
  "      0.000000000000|      0.000000000000|03/15/1993, 08:05:09|      0.000000000000|            0.000000|04/02/1993, 10:00:02|-"
  "     0.6250000000000|      0.000000000000|04/02/1993, 10:00:05|     0.5000000000000|           -3.000000|04/02/1993, 10:00:00|1A 03 CX=0959 DX=5900"
  "  0.0003000000000000|      0.000000000000|04/01/1993, 10:00:01|   -0.08000000000000|            26.00000|04/02/1993, 10:00:29|1A 03 CX=1000 DX=2800"
  "      1.000000000000|      0.000000000000|04/01/1993, 22:53:21|      7233.000000000|            32767.00|04/02/1993, 19:06:10|1A 03 CX=1906 DX=0900"
  "     -1.000000000000|      0.000000000000|04/01/1993, 22:53:21|     -7232.000000000|           -32768.00|04/02/1993, 00:53:55|1A 03 CX=0053 DX=5400"
)
for row in "${rows[@]}"; do
  IFS='|' read -r factor residue last new_residue new_total new_last set_line <<<"$row"
  record "$factor" "$residue" '            0.000000' "$last" "$BASE" >skewadj.inf
  adjust
  [ "$rc" -eq 0 ] || fail "$row: exit $rc $(cat err)"
  [ -s err ] && fail "$row: wrote $(cat err)"
  record "$factor" "$new_residue" "$new_total" "$new_last" "$BASE" | cmp -s - skewadj.inf ||
    fail "$row: file is $(tr '\r\n' ' |' <skewadj.inf)"
  if [ "$set_line" = - ]; then
    if grep -q '^1A 0[35]\|^21' log; then fail "$row: stepped a clock"; fi
  else
    grep -qx "$set_line" log || fail "$row: no '$set_line' in $(grep ' 03 ' log)"
  fi
done

# Manual steps: the factor becomes the total over the time from base_time to
# the reading after the step (09:59:38 after -25 s, 8 days 8 hours after the
# base; 10:00:15 after +12 s, 37 s more);
# residue and last_adjust stay.
rows=(
  "-25|           -25.00000|03/25/1993, 01:59:38| -3.472222222222e-05"
  "12|           -15.00000|03/25/1993, 01:59:38| -2.083226278650e-05"
)
for row in "${rows[@]}"; do
  IFS='|' read -r seconds total base factor <<<"$row"
  [ "$seconds" = 12 ] && old_total='           -27.00000' || old_total='            0.000000'
  record '     0.6250000000000' '    -0.3125000000000' "$old_total" '04/02/1993, 09:00:00' "$base" >skewadj.inf
  adjust "$seconds"
  [ "$rc" -eq 0 ] && [ ! -s err ] || fail "manual $row: exit $rc $(cat err)"
  record "$factor" '    -0.3125000000000' "$total" '04/02/1993, 09:00:00' "$base" | cmp -s - skewadj.inf ||
    fail "manual $row: file is $(tr '\r\n' ' |' <skewadj.inf)"
done
grep -qx '1A 03 CX=1000 DX=1400' log || fail "manual +12: $(grep ' 03 ' log)"

# A correction by hand that would make a drift beyond 200 ppm, or that ends
# within the period's first second, is a setting: the clocks step as asked,
# the factor stays, and a new period begins at the reading after the step
# (10:00:03 moved by the step), residue and total 0. The period from the
# base to that reading: 100503 s gives -20 s 199 ppm, 99502 s 201 ppm; an
# hour typed 90 days into a period is 451 ppm; the base 09:59:38 is the
# reading after -25 s.
# kind | factor | total | base | seconds | new factor | new total | reading after the step
rows=(
  "manual|-1.157407407407e-05|            0.000000|04/01/1993, 06:04:40|-20|-0.0001989990348547|           -20.00000|04/02/1993, 09:59:43"
  "setting|-1.157407407407e-05|            0.000000|04/01/1993, 06:21:21|-20|||04/02/1993, 09:59:43"
  "setting|-1.157407407407e-05|           -90.00000|01/02/1993, 10:00:00|+3600|||04/02/1993, 11:00:03"
  "setting|     0.6250000000000|            0.000000|04/02/1993, 09:59:38|-25|||04/02/1993, 09:59:38"
)
for row in "${rows[@]}"; do
  IFS='|' read -r kind factor total base seconds new_factor new_total after <<<"$row"
  printf -v factor '%20s' "$factor"
  record "$factor" '     0.2500000000000' "$total" '04/02/1993, 09:00:00' "$base" >skewadj.inf
  adjust "$seconds"
  said=$(printf 'Correction taken as a setting: %+d s would mean a drift beyond 200 ppm; the factor is kept and a new calibration period begins now.' "$seconds")
  if [ "$kind" = setting ]; then
    record "$factor" '      0.000000000000' '            0.000000' "$after" "$after" >want.inf
  else
    printf -v new_factor '%20s' "$new_factor"
    record "$new_factor" '     0.2500000000000' "$new_total" '04/02/1993, 09:00:00' "$base" >want.inf
    said=
  fi
  [ "$rc" -eq 0 ] && [ "$(cat err)" = "$said" ] || fail "$kind $seconds from $base: exit $rc $(cat err)"
  cmp -s want.inf skewadj.inf || fail "$kind $seconds from $base: file is $(tr '\r\n' ' |' <skewadj.inf)"
  moved=$("$SKEWADJ_SIM" show pc | sed -n 's/^rtc-error //p')
  [ "$(printf '%+.0f' "$moved")" = "$(printf '%+d' "$seconds")" ] || fail "$kind $seconds from $base: the RTC moved $moved s"
  [ "$(tail -1 skewadj.jnl | cut -d' ' -f1,4)" = "$kind $(printf '%+d' "$seconds")" ] ||
    fail "$kind $seconds from $base: journal $(tail -2 skewadj.jnl)"
done

# The clock set 3 s wrong at install: its correction ten seconds later is a
# setting, and an automatic run an hour later steps nothing.
rm -f pc skewadj.inf skewadj.jnl
"$SKEWADJ_SIM" new pc --at "1993-04-02 10:00:00.500"
"$SKEWADJ" -i || fail "install: exit $?"
"$SKEWADJ_SIM" advance pc 10s
rc=0
"$SKEWADJ" 3 2>err || rc=$?
[ "$rc" -eq 0 ] && grep -qx 'Correction taken as a setting: +3 s would mean a drift beyond 200 ppm; the factor is kept and a new calibration period begins now.' err ||
  fail "3 s after install: exit $rc $(cat err)"
record '      0.000000000000' '      0.000000000000' '            0.000000' '04/02/1993, 10:00:17' '04/02/1993, 10:00:17' |
  cmp -s - skewadj.inf || fail "3 s after install: file is $(tr '\r\n' ' |' <skewadj.inf)"
"$SKEWADJ_SIM" advance pc 1h
"$SKEWADJ" 2>err || fail "an hour later: exit $? $(cat err)"
[ "$(tail -1 skewadj.jnl | cut -d' ' -f1,4)" = "auto +0" ] || fail "an hour later: $(tail -1 skewadj.jnl)"
[ "$("$SKEWADJ_SIM" show pc | sed -n 's/^rtc-error //p')" = +2.999 ] || fail "an hour later: $("$SKEWADJ_SIM" show pc)"

# A record in the file's forms whose correction overflows every number (a
# huge factor over a thousand years, or a huge residue on top of a huge
# correction) is not valid: exit 2, the file as it was, no clock set.
for row in '1e300|0|01/01/-999, 00:00:00' '2.5e307|1.7e308|04/02/1993, 09:59:57'; do
  IFS='|' read -r factor residue last <<<"$row"
  record "$factor" "$residue" 0 "$last" "$BASE" >skewadj.inf
  cp skewadj.inf before.inf
  adjust
  [ "$rc" -eq 2 ] || fail "overflowing $row: exit $rc"
  printf 'Information file, skewadj.inf, is not valid.\n' | cmp -s - err || fail "overflowing $row: $(cat err)"
  cmp -s before.inf skewadj.inf || fail "overflowing $row: file is $(tr '\r\n' ' |' <skewadj.inf)"
  if grep -q '^1A 0[35]\|^21' log; then fail "overflowing $row: stepped a clock"; fi
done

[ "$failures" -eq 0 ]
