#!/usr/bin/env bash
# +h and -h on simulated PCs: both clocks across midnight, month and year ends
# and 29 February under the divisible-by-4 rule, checked with show and log.
source "$(dirname "$0")/lib.sh"


# A step reads until the tick (1 ms a request), sets the RTC to the next second
# plus the hour, and, across midnight, waits for one more tick before the date:
# the RTC ends 2.005 s after the stepped start, and the DOS clock, given the
# time the RTC reached in that wait with its 50 hundredths 2 ms before the
# end, 2.502 s. Without a day change: 1.002 and 1.501.
# start | op | rtc after | dos after
rows=(
  '2099-12-31 23:30:00.250|+h|2100-01-01 00:30:02.005|2100-01-01 00:30:02.502'
  '2026-03-15 10:20:30|+h|2026-03-15 11:20:31.002|2026-03-15 11:20:31.501'
  '2026-03-15 10:20:30|-h|2026-03-15 09:20:31.002|2026-03-15 09:20:31.501'
  '2026-01-31 23:30:00|+h|2026-02-01 00:30:02.005|2026-02-01 00:30:02.502'
  '2026-04-30 23:30:00|+h|2026-05-01 00:30:02.005|2026-05-01 00:30:02.502'
  '1999-12-31 23:30:00|+h|2000-01-01 00:30:02.005|2000-01-01 00:30:02.502'
  '2000-01-01 00:30:00|-h|1999-12-31 23:30:02.005|1999-12-31 23:30:02.502'
  '2026-03-01 00:30:00|-h|2026-02-28 23:30:02.005|2026-02-28 23:30:02.502'
  '2000-03-01 00:30:00|-h|2000-02-29 23:30:02.005|2000-02-29 23:30:02.502'
  '2100-03-01 00:30:00|-h|2100-02-29 23:30:02.005|2100-02-29 23:30:02.502'
  '1900-03-01 00:30:00|-h|1900-02-29 23:30:02.005|1900-02-29 23:30:02.502'
  '2100-02-28 23:30:00|+h|2100-02-29 00:30:02.005|2100-02-29 00:30:02.502'
  '2100-02-29 23:30:00|+h|2100-03-01 00:30:02.005|2100-03-01 00:30:02.502'
  # The tick before the step crosses midnight, so the step itself does not.
  '2026-12-31 23:59:59.999|+h|2027-01-01 01:00:00.002|2027-01-01 01:00:00.501'
  # Back onto 23:59:59: the RTC passes its own midnight while the date is read;
  # its date still comes out right, and DOS follows it into the new day.
  '2026-03-15 00:59:58.500|-h|2026-03-15 00:00:00.005|2026-03-15 00:00:00.502'
  '2027-01-01 00:59:58|-h|2027-01-01 00:00:00.005|2027-01-01 00:00:00.502'
)
n=0
printf '%s\n' "${rows[@]}" | grep -v '^ *#' >starts
for row in "${rows[@]}"; do
  IFS='|' read -r start op rtc dos <<<"$row"
  n=$((n + 1))
  "$SKEWADJ_SIM" new "pc$n" --at "$start"
  rc=0
  SKEWADJ_MACHINE=sim:pc$n "$SKEWADJ" "$op" >out 2>err || rc=$?
  [ "$rc" -eq 0 ] || fail "$start $op: exit $rc"
  [ ! -s out ] && [ ! -s err ] || fail "$start $op: output $(cat out err)"
  "$SKEWADJ_SIM" show "pc$n" | sed -n '2,3p' >shown
  printf 'rtc %s\ndos %s\n' "$rtc" "$dos" | cmp -s - shown || fail "$start $op: $(tr '\n' ' ' <shown)"
done

# DOS minus RTC after a step across midnight, forward (pc4) and back (pc7,
# pc15 onto 23:59:59), stands within a few milliseconds of where it stands
# after a step within the day (pc2): the wait for the date costs DOS nothing.
dos_minus_rtc() { "$SKEWADJ_SIM" show "$1" | awk '$1 == "rtc-error" { r = $2 } $1 == "dos-error" { d = $2 } END { printf "%.3f", d - r }'; }
within_day=$(dos_minus_rtc pc2)
for pc in pc4 pc7 pc15; do
  across=$(dos_minus_rtc "$pc")
  awk -v a="$across" -v w="$within_day" 'BEGIN { d = a - w; exit !(d > -0.005 && d < 0.005) }' ||
    fail "$pc: DOS minus RTC $across s across midnight, $within_day s within the day"
done

# The whole state and the requests, in the order of the step, for one hour
# forward into a new century.
"$SKEWADJ_SIM" show pc1 >shown
printf '%s\n' 'true 2099-12-31 23:30:02.006' 'rtc 2100-01-01 00:30:02.005' 'dos 2100-01-01 00:30:02.502' \
  'rtc-error +3599.999' 'dos-error +3600.496' 'rtc-state running' | cmp -s - shown || fail "show pc1: $(cat shown)"
"$SKEWADJ_SIM" log pc1 >logged
printf '%s\n' \
  '1A 02 CX=2330 DX=0000 *750' \
  '1A 02 CX=2330 DX=0100' \
  '1A 03 CX=0030 DX=0100' \
  '1A 02 CX=0030 DX=0100 *999' \
  '1A 02 CX=0030 DX=0200' \
  '1A 04 CX=2099 DX=1231' \
  '1A 05 CX=2100 DX=0101' \
  '21 2D CX=001E DX=0232' \
  '21 2B CX=0834 DX=0101' | cmp -s - logged || fail "log pc1: $(cat logged)"

# Without a day change only the time is read and set.
"$SKEWADJ_SIM" log pc2 >logged
printf '%s\n' \
  '1A 02 CX=1020 DX=3000 *1000' \
  '1A 02 CX=1020 DX=3100' \
  '1A 03 CX=1120 DX=3100' \
  '21 2D CX=0B14 DX=1F32' | cmp -s - logged || fail "log pc2: $(cat logged)"

# The step back onto 23:59:59: RTC date from the date read less a day, and
# DOS the time and date the RTC reached, past its midnight.
"$SKEWADJ_SIM" log pc15 >logged
printf '%s\n' \
  '1A 02 CX=0059 DX=5800 *500' \
  '1A 02 CX=0059 DX=5900' \
  '1A 03 CX=2359 DX=5900' \
  '1A 02 CX=2359 DX=5900 *999' \
  '1A 02 CX=0000 DX=0000' \
  '1A 04 CX=2026 DX=0316' \
  '1A 05 CX=2026 DX=0315' \
  '21 2D CX=0000 DX=0032' \
  '21 2B CX=07EA DX=030F' | cmp -s - logged || fail "log pc15: $(cat logged)"

# With a journal beside the information file, an hour step makes the very
# requests it makes without one, then reads the date once for the journal's
# line, whose reading is the tick the step started from, on its own date; its
# boot and uptime are those when it is written.
# pc | date read after the step | the journal's line
rows=(
  'pc1|1A 04 CX=2100 DX=0101|hour 2099-12-31 23:30:01.000 +3600 - - - 0 +0 sim-boot-1 1757 0 -'
  'pc2|1A 04 CX=2026 DX=0315|hour 2026-03-15 10:20:31.000 +3600 - - - 0 +0 sim-boot-1 1004 0 -'
  'pc7|1A 04 CX=1999 DX=1231|hour 2000-01-01 00:30:01.000 -3600 - - - 0 +0 sim-boot-1 2007 0 -'
  'pc14|1A 04 CX=2027 DX=0101|hour 2027-01-01 00:00:00.000 +3600 - - - 0 +0 sim-boot-1 5 0 -'
  'pc15|1A 04 CX=2026 DX=0315|hour 2026-03-15 00:59:59.000 -3600 - - - 0 +0 sim-boot-1 1507 0 -'
)
for row in "${rows[@]}"; do
  IFS='|' read -r pc date_read line <<<"$row"
  n=${pc#pc}
  IFS='|' read -r start op _ <<<"$(sed -n "$((n))p" starts)"
  mkdir -p "journal$n"
  "$SKEWADJ_SIM" new "journal$n/pc" --at "$start"
  record 'skewadj journal 2' >"journal$n/skewadj.jnl"
  rc=0
  (cd "journal$n" && SKEWADJ_MACHINE=sim:pc "$SKEWADJ" "$op") >out 2>err || rc=$?
  [ "$rc" -eq 0 ] && [ ! -s err ] || fail "$pc with a journal: exit $rc, $(cat err)"
  { "$SKEWADJ_SIM" log "$pc"; echo "$date_read"; } >want
  "$SKEWADJ_SIM" log "journal$n/pc" | cmp -s want - || fail "$pc with a journal: log $(diff want <("$SKEWADJ_SIM" log "journal$n/pc"))"
  record 'skewadj journal 2' "$line" | cmp -s - "journal$n/skewadj.jnl" || fail "$pc: journal $(tr -d '\r' <"journal$n/skewadj.jnl")"
done

# An hour forward and back again: the clocks are an hour and back where they
# were, less the time the steps took.
"$SKEWADJ_SIM" new there --at '2026-06-01 12:00:00'
SKEWADJ_MACHINE=sim:there "$SKEWADJ" +h
SKEWADJ_MACHINE=sim:there "$SKEWADJ" -h
"$SKEWADJ_SIM" show there | sed -n '4,5p' >shown
printf '%s\n' 'rtc-error -0.002' 'dos-error +0.497' | cmp -s - shown || fail "+h then -h: $(cat shown)"

[ "$failures" -eq 0 ]
