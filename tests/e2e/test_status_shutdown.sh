#!/usr/bin/env bash
# skewadj-status --shutdown, which the shipped unit runs as the machine shuts
# down: one shutdown line, silently, at the RTC's second with the file's
# record and the journal's totals; the file and the clocks untouched; a
# missing file or journal refused with its line and nothing begun; an intent
# a run cut off left pending still pending for the next run.
source "$(dirname "$0")/lib.sh"
STATUS=${SKEWADJ_STATUS:-$(dirname "$SKEWADJ_SIM")/skewadj-status}

export SKEWADJ_MACHINE=sim:$work/pc
"$SKEWADJ_SIM" new pc --at "2027-01-04 08:00:00" --drift 23
"$SKEWADJ" -i 2>/dev/null
"$SKEWADJ_SIM" advance pc 20d
"$SKEWADJ" -40 2>/dev/null
"$SKEWADJ_SIM" advance pc 1d
"$SKEWADJ" 2>/dev/null
record 'not a record' >bad.inf
cp skewadj.inf lone.inf

# arguments | exit | the error's first line (none: recorded)
rows=(
  "--shutdown|0|"
  "-f ./skewadj.inf --shutdown|0|"
  "--shutdown --json|1|Option --shutdown excludes every other option but -f."
  "-n --shutdown|1|Option --shutdown excludes every other option but -f."
  "--shutdown --output x|1|Option --shutdown excludes every other option but -f."
  "--reading 0.1 --shutdown|1|Option --shutdown excludes every other option but -f."
  "--one-rate --shutdown|1|Option --shutdown excludes every other option but -f."
  "--shutdown --apply-rate|1|Option --shutdown excludes every other option but -f."
  "-f none.inf --shutdown|3|Unable to open file 'none.inf' for reading: No such file or directory (ENOENT)."
  "-f bad.inf --shutdown|2|Information file, bad.inf, is not valid."
  "-f lone.inf --shutdown|5|Journal 'lone.jnl' not found: the shutdown was not recorded."
)
for row in "${rows[@]}"; do
  IFS='|' read -r arguments code want <<<"$row"
  status_row "$arguments" "$code"
  [ ! -s out ] || fail "$arguments: the standard output: $(cat out)"
  [ ! -e lone.jnl ] || fail "$arguments: a journal begun beside lone.inf"
  if [ "$code" -ne 0 ]; then
    [ "$(head -n 1 err)" = "$want" ] || fail "$arguments: $(cat err)"
    cmp -s jnl.before skewadj.jnl || fail "$arguments: the journal changed"
    continue
  fi
  [ ! -s err ] || fail "$arguments: $(cat err)"
  [ "$(head -c "$(wc -c <jnl.before)" skewadj.jnl | cmp - jnl.before && echo same)" = same ] ||
    fail "$arguments: the journal's lines before it changed"
  [ "$(($(wc -l <skewadj.jnl) - $(wc -l <jnl.before)))" -eq 1 ] || fail "$arguments: $(cat skewadj.jnl)"
  # The RTC's second as the run read it at its tick, no step, the record as
  # the file holds it, the totals of the line before, and the boot of the
  # line before with its uptime since.
  rtc=$("$SKEWADJ_SIM" show pc | sed -n 's/^rtc //p')
  tail -n 1 skewadj.jnl | tr -d '\r' | awk -v rtc="${rtc:0:19}" -v before="$(tail -n 1 jnl.before | tr -d '\r')" \
    -v factor="$(sed -n 1p skewadj.inf | tr -d ' \r')" -v residue="$(sed -n 2p skewadj.inf | tr -d ' \r')" \
    -v total="$(sed -n 3p skewadj.inf | tr -d ' \r')" \
    'BEGIN { split(before, b, " ") }
     { exit !($1 == "shutdown" && $2 " " substr($3, 1, 8) == rtc && substr($3, 9) == ".000" && $4 == "+0" &&
              $5 + 0 == factor + 0 && $6 + 0 == residue + 0 && $7 + 0 == total + 0 && $8 == b[8] && $9 == b[9] &&
              NF == 13 && $10 != "-" && $10 == b[10] && $11 + 0 > b[11] + 0) }' ||
    fail "$arguments: the line $(tail -n 1 skewadj.jnl), the RTC at $rtc"
done

# An intent a run cut off left pending: the shutdown line is appended after
# it and settles nothing, and the next run finds it pending still (the
# simulated PC cannot tell whether a step of a boot's first millisecond
# reached the clock, so that run stops).
# shellcheck disable=SC2046
set -- $(tail -n 1 skewadj.jnl | tr -d '\r' | cut -d ' ' -f 1-9)
record "intent $2 $3 -2 $5 $6 0 $8 $9 sim-boot-1 1 auto" >>skewadj.jnl
cp skewadj.jnl jnl.before
cp skewadj.inf inf.before
"$STATUS" --shutdown 2>err || fail "a pending intent: exit $?, $(cat err)"
[ "$(head -n -1 skewadj.jnl | cmp - jnl.before && echo same)" = same ] &&
  [ "$(tail -n 1 skewadj.jnl | cut -d ' ' -f 1)" = shutdown ] && cmp -s inf.before skewadj.inf ||
  fail "a pending intent: the journal $(tail -n 2 skewadj.jnl)"
rc=0
"$SKEWADJ" 2>err || rc=$?
[ "$rc" -eq 6 ] && grep -q '^A run cut off may or may not have moved the clocks by -2 s' err ||
  fail "the run after a shutdown line: exit $rc, $(cat err)"

[ "$failures" -eq 0 ]
