#!/usr/bin/env bash
# skewadj-status warns in one line when /etc/adjtime holds a drift that
# hwclock --adjust would correct as well; the report itself is as without.
# The file read is the test's own (SKEWADJ_STATUS_ADJTIME); the machine is
# this computer's with an RTC device that is not there, and no clock is read
# (-n). The simulated PC has no /etc/adjtime, and is never warned about.
source "$(dirname "$0")/lib.sh"
STATUS=${SKEWADJ_STATUS:-$(dirname "$SKEWADJ_SIM")/skewadj-status}
export SKEWADJ_MACHINE=host:/dev/nonexistent
export SKEWADJ_STATUS_ADJTIME=$work/adjtime
record '  -2.314814814815e-05' '      0.000000000000' '           -42.00000' '01/26/2027, 08:00:00' \
  '01/05/2027, 08:00:00' >skewadj.inf
warning() {
  printf 'Warning: %s holds a drift of %s s a day, which hwclock --adjust would correct as well: correct the RTC with skewadj or with hwclock, not both (see skewadj(8)).\n' \
    "$SKEWADJ_STATUS_ADJTIME" "$1"
}

# the first line of the file | the drift the warning names (empty: no warning)
rows=(
  "1.5 1798000000 0.000000|1.5"
  "-0.254 1798000000 0.000000|-0.254"
  "   2e-1   1798000000 0|2e-1"
  "0.000000 1798000000 0.000000|"
  "0 0 0|"
  "-0.0 1798000000 0|"
  "drift 1798000000 0|"
  "nan 1798000000 0|"
  "|"
)
for format in "" --json --prometheus; do
  rm -f adjtime
  rc=0
  # shellcheck disable=SC2086
  "$STATUS" -n -f skewadj.inf $format >want 2>err || rc=$?
  [ "$rc" -eq 0 ] && [ ! -s err ] || fail "no /etc/adjtime, $format: exit $rc, $(cat err)"
  for row in "${rows[@]}"; do
    IFS='|' read -r first drift <<<"$row"
    printf '%s\n1798000000\nUTC\n' "$first" >adjtime
    rc=0
    # shellcheck disable=SC2086
    "$STATUS" -n -f skewadj.inf $format >out 2>err || rc=$?
    [ "$rc" -eq 0 ] || fail "'$first' $format: exit $rc"
    cmp -s want out || fail "'$first' $format: the report changed"
    if [ -n "$drift" ]; then
      warning "$drift" | cmp -s - err || fail "'$first' $format: $(cat err)"
    else
      [ ! -s err ] || fail "'$first' $format: $(cat err)"
    fi
  done
done

# A first line that is all blanks, with the drift on the next, is no drift.
printf '\n1.5 1798000000 0\nUTC\n' >adjtime
"$STATUS" -n -f skewadj.inf >out 2>err || fail "an empty first line: exit $?"
[ ! -s err ] || fail "an empty first line: $(cat err)"

# The simulated PC's clocks are no concern of hwclock's.
printf '1.5 1798000000 0.000000\n1798000000\nUTC\n' >adjtime
"$SKEWADJ_SIM" new pc --at "2027-01-27 08:00:00"
SKEWADJ_MACHINE=sim:$work/pc "$STATUS" -f skewadj.inf >out 2>err || fail "the simulated PC: exit $?"
[ ! -s err ] || fail "the simulated PC: $(cat err)"

[ "$failures" -eq 0 ]
