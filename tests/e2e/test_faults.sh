#!/usr/bin/env bash
# Clock faults and a file that cannot be written: the information file always
# agrees with what was done to the real-time clock.
source "$(dirname "$0")/lib.sh"
export SKEWADJ_MACHINE=sim:$work/pc
BASE='04/01/1993, 10:00:00'
# Earns 4 s x 0.625 = 2.5 s at the reading 10:00:01: a step of +3 s.
owed() { record '     0.6250000000000' '      0.000000000000' '            0.000000' '04/02/1993, 09:59:57' "$BASE"; }
stepped() { record '     0.6250000000000' '    -0.5000000000000' '            3.000000' '04/02/1993, 10:00:06' "$BASE"; }
manual_before() { record '      0.000000000000' '      0.000000000000' '            0.000000' '04/02/1993, 09:00:00' '03/25/1993, 01:59:38'; }
manual_stepped() { record ' -3.472222222222e-05' '      0.000000000000' '           -25.00000' '04/02/1993, 09:00:00' '03/25/1993, 01:59:38'; }

# setting | arguments | file before | file after | RTC error after | message (empty: the machine's own line)
rows=(
  "--stopped yes||owed|owed|-2.000|Real-time clock is not running."
  "--fail rtc-read||owed|owed|+0.000|"
  "--fail rtc-set||owed|owed|+0.000|"
  "--fail dos-set||owed|stepped|+3.000|"
  "--fail rtc-set|-25|manual_before|manual_before|+0.000|"
  "--fail dos-set|-25|manual_before|manual_stepped|-25.000|"
  "--stopped yes|-r|owed|owed|-2.000|Real-time clock is not running."
  "--fail rtc-read|-r|owed|owed|+0.000|"
)
for row in "${rows[@]}"; do
  IFS='|' read -r setting arguments before after error message <<<"$row"
  rm -f pc
  "$SKEWADJ_SIM" new pc --at "1993-04-02 10:00:00.500"
  # shellcheck disable=SC2086
  "$SKEWADJ_SIM" set pc $setting
  "$before" >skewadj.inf
  rc=0
  # shellcheck disable=SC2086
  "$SKEWADJ" $arguments >out 2>err || rc=$?
  [ "$rc" -eq 4 ] || fail "$row: exit $rc"
  [ "$(wc -l <err)" -eq 1 ] || fail "$row: message $(cat err)"
  if [ -n "$message" ]; then printf '%s\n' "$message" | cmp -s - err || fail "$row: $(cat err)"; fi
  "$after" | cmp -s - skewadj.inf || fail "$row: file is $(tr '\r\n' ' |' <skewadj.inf)"
  measured=$("$SKEWADJ_SIM" show pc | sed -n 's/^rtc-error //p')
  # Whole seconds, give or take the milliseconds of the run's requests (a
  # stopped RTC falls 2 s behind while the run waits for its tick).
  awk -v m="$measured" -v e="$error" 'BEGIN { exit !(m - e < 0.1 && e - m < 0.1) }' ||
    fail "$row: rtc-error $measured"
done

# A rewrite that grows a hand-written file, with no room to write: the run
# ends where the write fails, telling it, and the file keeps its text; with a
# step owed, before any clock moves. (The simulated PC cannot write its state
# either.) Messages go through a pipe, which the limit does not cover.
# case | factor | arguments | first lines of the messages
limited=(
  "a step owed|0.625||Journal 'short.jnl' cannot be begun: the run goes on without it.|Unable to write file 'short.inf'."
  "nothing owed|0||Journal 'short.jnl' cannot be begun: the run goes on without it.|Unable to write file 'short.inf'."
  "a reset|0.625|-r|Unable to write file 'short.inf'."
)
for row in "${limited[@]}"; do
  IFS='|' read -r case factor arguments _ <<<"$row"
  IFS='|' read -ra expected <<<"${row#*|*|*|}"
  printf '%s\n0\n0\n04/02/1993, 09:59:57\n04/01/1993, 10:00:00\n' "$factor" >short.inf
  cp short.inf short.before
  rm -f pc short.jnl
  "$SKEWADJ_SIM" new pc --at "1993-04-02 10:00:00.500"
  set +e
  # shellcheck disable=SC2086
  (ulimit -f 0; exec "$SKEWADJ" -f short.inf $arguments 2>&1 >/dev/null) | cat >err
  rc=${PIPESTATUS[0]}
  set -e
  [ "$rc" -eq 5 ] || fail "size limit, $case: exit $rc"
  printf '%s\n' "${expected[@]}" | cmp -s - <(head -${#expected[@]} err) || fail "size limit, $case: $(cat err)"
  cmp -s short.before short.inf || fail "size limit, $case: file changed"
  "$SKEWADJ_SIM" log pc >log
  if grep -q '^1A 0[35]\|^21' log; then fail "size limit, $case: a clock was set"; fi
done

[ "$failures" -eq 0 ]
