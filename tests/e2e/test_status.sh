#!/usr/bin/env bash
# skewadj-status on the simulated PC: after a demonstration-like calibration
# it shows the file's own factor and predicts exactly the step that the next
# automatic run makes at the same simulated instant; it only ever reads; its
# errors, -n, the three forms and --output; the warning of a factor beyond
# any drift.
source "$(dirname "$0")/lib.sh"
STATUS=${SKEWADJ_STATUS:-$(dirname "$SKEWADJ_SIM")/skewadj-status}
export SKEWADJ_MACHINE=sim:$work/pc

line() { sed -n "${2}p" "$1" | tr -d ' \r'; }
json_value() { sed -n "s/^  \"$2\": \"\{0,1\}\([^\",]*\)\"\{0,1\},\{0,1\}$/\1/p" "$1"; }

# --- the demonstration's story: install, three weeks, a correction by hand --
"$SKEWADJ_SIM" new pc --at "2027-01-04 08:00:00" --drift 23
"$SKEWADJ" -i
"$SKEWADJ_SIM" advance pc 21d
"$SKEWADJ"
"$SKEWADJ" -42

# Each row lets time pass, asks for the status on the PC, then runs the
# automatic adjustment on a copy of the PC as it was before the status read
# it: the same simulated instant.
for duration in 1d 3.7d 6h 0.6d 40d; do
  "$SKEWADJ_SIM" advance pc "$duration"
  "$SKEWADJ_SIM" log pc --clear >/dev/null
  cp pc twin
  cp skewadj.inf twin.inf
  rc=0
  "$STATUS" --json >status.json 2>err || rc=$?
  [ "$rc" -eq 0 ] && [ ! -s err ] || fail "$duration: status exit $rc $(cat err)"
  cmp -s skewadj.inf twin.inf || fail "$duration: the status changed the file"
  if "$SKEWADJ_SIM" log pc | grep -v '^1A 0[24] '; then fail "$duration: the status made a request other than a read"; fi
  [ "$(json_value status.json adjustment_factor)" = "$(line skewadj.inf 1)" ] ||
    fail "$duration: factor $(json_value status.json adjustment_factor), file $(line skewadj.inf 1)"
  due=$(json_value status.json correction_due_seconds)
  residue=$(json_value status.json residue_after_seconds)
  total=$(line skewadj.inf 3)

  SKEWADJ_MACHINE=sim:$work/twin "$SKEWADJ" -f twin.inf
  applied=$(awk -v a="$(line twin.inf 3)" -v b="$total" 'BEGIN { printf "%d", a - b }')
  [ "$applied" = "$due" ] || fail "$duration: predicted $due s, the run applied $applied s"
  [ "$(line twin.inf 2)" = "$residue" ] || fail "$duration: predicted residue $residue, the run left $(line twin.inf 2)"
  if [ "$due" != 0 ] && ! grep -q '^1A 03 ' <("$SKEWADJ_SIM" log twin); then fail "$duration: no step of $due s"; fi
  mv twin pc
  mv twin.inf skewadj.inf
done
[ "$due" -lt -70 ] || fail "40 days should owe about -80 s, predicted $due"

# The text for people: the file's digits and the prediction in their lines.
"$SKEWADJ_SIM" advance pc 2d
cp pc twin
"$STATUS" >status.txt
grep -qx "adjustment factor: *$(line skewadj.inf 1) (a correction of -23.148 ppm, -2.000 s a day)" status.txt ||
  fail "text factor: $(grep factor status.txt)"
grep -qx 'drift: *the RTC gains 2.000 s a day (+23.148 ppm)' status.txt || fail "text drift: $(grep drift status.txt)"
grep -qx 'correction due: *-4 s, leaving a residue of .* s' status.txt || fail "text due: $(grep due status.txt)"
grep -qx 'factor basis: *good, 68.6 days: .*' status.txt || fail "text basis: $(grep basis status.txt)"
grep -q '^ntp\|^rtc offset' status.txt && fail "host lines on the simulated PC: $(cat status.txt)"
values=$(awk '{ match($0, /: +/); print RSTART + RLENGTH }' status.txt | sort -u | wc -l)
[ "$values" -eq 1 ] || fail "text values not aligned: $(cat status.txt)"

# A factor beyond 200 ppm either way, which skewadj never learns, is warned
# of in one line and flagged in JSON; one within it is not.
warning='warning: *the factor is beyond 200 ppm, more than any PC clock drifts, and skewadj uses it as it stands: unless it was made so on purpose, delete the file and run skewadj -i'
# factor | beyond
for row in "  0.0003000000000000|true" " -0.0003000000000000|true" " -0.0001990000000000|false"; do
  IFS='|' read -r factor beyond <<<"$row"
  record "$factor" '      0.000000000000' '            0.000000' '01/11/2027, 08:00:00' '01/04/2027, 08:00:00' >wide.inf
  "$STATUS" -n -f wide.inf >wide.txt 2>err || fail "factor $factor: exit $? $(cat err)"
  [ "$(grep -c "^$warning\$" wide.txt)" -eq "$([ "$beyond" = true ] && echo 1 || echo 0)" ] &&
    [ "$(grep -c '^warning' wide.txt)" -eq "$(grep -c "^$warning\$" wide.txt)" ] || fail "factor $factor: $(cat wide.txt)"
  "$STATUS" -n -f wide.inf --json >wide.json
  [ "$(json_value wide.json factor_beyond_200_ppm)" = "$beyond" ] || fail "factor $factor: JSON $(grep beyond wide.json)"
done

# -n reads no clock: no request, no machine needed at all.
"$SKEWADJ_SIM" log pc --clear >/dev/null
"$STATUS" -n >status_n.txt || fail "-n: exit $?"
[ -z "$("$SKEWADJ_SIM" log pc)" ] || fail "-n made requests: $("$SKEWADJ_SIM" log pc)"
grep -q '^correction due\|^rtc now' status_n.txt && fail "-n reported a reading: $(cat status_n.txt)"
grep -qx 'calibration length: *[0-9.]* days, to the last adjustment' status_n.txt || fail "-n length: $(cat status_n.txt)"
SKEWADJ_MACHINE=sim:$work/nowhere "$STATUS" -n --json >status_n.json || fail "-n without a machine: exit $?"
[ "$(json_value status_n.json correction_due_seconds)" = null ] || fail "-n JSON: $(cat status_n.json)"
if command -v python3 >/dev/null; then
  for json in status.json status_n.json; do
    python3 -m json.tool "$json" >/dev/null || fail "$json is not JSON: $(cat "$json")"
  done
else
  missing python3 python3
fi

# --- the Prometheus form, checked by promtool --------------------------------
"$STATUS" --prometheus >metrics.prom || fail "--prometheus: exit $?"
grep -qx "skewadj_info{file=\"skewadj.inf\",timescale=\"utc\"} 1" metrics.prom || fail "info: $(grep info metrics.prom)"
grep -qx "skewadj_adjustment_factor_ratio $(line skewadj.inf 1)" metrics.prom || fail "factor: $(cat metrics.prom)"
grep -q '^skewadj_correction_due_seconds -[0-9]*$' metrics.prom || fail "due: $(cat metrics.prom)"
grep -q 'timex\|sync\|ppm' metrics.prom && fail "metrics the node exporter has, or not in base units: $(cat metrics.prom)"
# promtool comes out of Debian's prometheus package, fetched by make test-deps
# rather than installed: installing would set up and may start a Prometheus
# server.
promtool=$(command -v promtool || true)
if [ -z "$promtool" ] && prometheus=$(fetched prometheus); then
  promtool=$prometheus/usr/bin/promtool
fi
if [ -n "$promtool" ]; then
  "$promtool" check metrics <metrics.prom >promtool.out 2>&1 || fail "promtool: $(cat promtool.out)"
  "$STATUS" -n --prometheus | "$promtool" check metrics >promtool.out 2>&1 || fail "promtool -n: $(cat promtool.out)"
else
  missing promtool prometheus
fi

# --- --output: replaced in one step, readable to all, nothing left behind ----
mkdir -p textfile
echo stale >textfile/skewadj.prom
old_inode=$(stat -c %i textfile/skewadj.prom)
"$STATUS" -n --prometheus --output textfile/skewadj.prom >out || fail "--output: exit $?"
[ -s out ] && fail "--output also wrote to the standard output"
"$STATUS" -n --prometheus | cmp -s - textfile/skewadj.prom || fail "--output: $(cat textfile/skewadj.prom)"
[ "$(stat -c %i textfile/skewadj.prom)" != "$old_inode" ] || fail "--output rewrote the file in place"
[ "$(stat -c %a textfile/skewadj.prom)" = 644 ] || fail "--output mode $(stat -c %a textfile/skewadj.prom)"
[ "$(ls textfile)" = skewadj.prom ] || fail "--output left $(ls textfile)"
mkdir textfile/taken
# target | what is left in the folder afterwards
for target in missing/skewadj.prom textfile/taken; do
  rc=0
  "$STATUS" -n --output "$target" >out 2>err || rc=$?
  [ "$rc" -eq 5 ] || fail "--output $target: exit $rc"
  printf "Unable to write file '%s'.\n" "$target" | cmp -s - err || fail "--output $target: $(cat err)"
done
[ "$(ls textfile)" = "$(printf 'skewadj.prom\ntaken')" ] || fail "a failed --output left $(ls textfile)"
if [ -w /dev/full ]; then
  rc=0
  "$STATUS" -n >/dev/full 2>err || rc=$?
  [ "$rc" -eq 5 ] && grep -qx 'Unable to write the standard output.' err || fail "full standard output: exit $rc $(cat err)"
fi

# --- errors: file, machine, command line -------------------------------------
record '      0.000000000000' '      0.000000000000' '            0.000000' '01/04/2027, 08:00:00' >four.inf
record '      0.000000000000' '      0.000000000000' '            0.000000' '13/04/2027, 08:00:00' '01/04/2027, 08:00:00' >month.inf
: >empty.inf
mkdir folder.inf
mkfifo fifo.inf
# file | exit code | message
rows=(
  "absent.inf|3|Unable to open file 'absent.inf' for reading: No such file or directory (ENOENT)."
  "folder.inf|3|Unable to open file 'folder.inf' for reading: Is a directory (EISDIR)."
  "fifo.inf|3|Unable to open file 'fifo.inf' for reading: not a regular file."
  "empty.inf|2|Information file, empty.inf, is not valid."
  "four.inf|2|Information file, four.inf, is not valid."
  "month.inf|2|Information file, month.inf, is not valid."
)
for row in "${rows[@]}"; do
  IFS='|' read -r file code message <<<"$row"
  for flags in "" "-n"; do
    rc=0
    # shellcheck disable=SC2086
    "$STATUS" $flags -f "$file" >out 2>err || rc=$?
    [ "$rc" -eq "$code" ] || fail "$file $flags: exit $rc"
    printf '%s\n' "$message" | cmp -s - err || fail "$file $flags: $(cat err)"
    [ -s out ] && fail "$file $flags: wrote $(cat out)"
  done
done

# A file the user may read but not write, and one they may not read.
chmod 755 "$work"
mkdir -m 755 shared
cp skewadj.inf shared/readonly.inf
cp skewadj.inf shared/secret.inf
chmod 444 shared/readonly.inf
chmod 000 shared/secret.inf
# The build may lie where that user cannot reach it.
cp "$STATUS" shared/skewadj-status
as_user() { if [ "$(id -u)" = 0 ]; then setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; else "$@"; fi; }
as_user shared/skewadj-status -n -f shared/readonly.inf >out 2>err || fail "read-only file: exit $? $(cat err)"
rc=0
as_user shared/skewadj-status -n -f shared/secret.inf >out 2>err || rc=$?
[ "$rc" -eq 3 ] && grep -qx "Unable to open file 'shared/secret.inf' for reading: Permission denied (EACCES)." err ||
  fail "unreadable file: exit $rc $(cat err)"

# The machine: a stopped RTC, a refused read, an unknown machine. The file stays.
cp skewadj.inf kept.inf
# setting | message (empty: the machine's own line)
rows=("--stopped yes|Real-time clock is not running." "--fail rtc-read|")
for row in "${rows[@]}"; do
  IFS='|' read -r setting message <<<"$row"
  cp twin pc
  # shellcheck disable=SC2086
  "$SKEWADJ_SIM" set pc $setting
  rc=0
  "$STATUS" >out 2>err || rc=$?
  [ "$rc" -eq 4 ] && [ "$(wc -l <err)" -eq 1 ] && [ ! -s out ] || fail "$setting: exit $rc $(cat err out)"
  [ -z "$message" ] || printf '%s\n' "$message" | cmp -s - err || fail "$setting: $(cat err)"
  cmp -s skewadj.inf kept.inf || fail "$setting: the file changed"
done
rc=0
SKEWADJ_MACHINE=floppy "$STATUS" >out 2>err || rc=$?
[ "$rc" -eq 4 ] && grep -qx "Unknown machine 'floppy'." err || fail "unknown machine: exit $rc $(cat err)"

"$STATUS" --help >out 2>err || fail "--help: exit $?"
grep -q '^Usage: skewadj-status \[-f inf_file\] \[-n\] \[--json | --prometheus\] \[--output FILE\]$' out && [ ! -s err ] ||
  fail "--help: $(cat out err)"
"$STATUS" -? | cmp -s - out || fail "-? differs from --help"
# arguments | message
rows=(
  "--xml|Unrecognized option, '--xml'"
  "-n extra|Unrecognized option, 'extra'"
  "-f|Option '-f' needs a value."
  "--json --output|Option '--output' needs a value."
  "--json --prometheus|Options --json and --prometheus exclude each other."
)
for row in "${rows[@]}"; do
  IFS='|' read -r arguments message <<<"$row"
  rc=0
  # shellcheck disable=SC2086
  "$STATUS" $arguments >out 2>err || rc=$?
  [ "$rc" -eq 1 ] || fail "$arguments: exit $rc"
  { printf '%s\n' "$message"; "$STATUS" --help; } | cmp -s - err || fail "$arguments: $(cat err)"
  [ -s out ] && fail "$arguments: wrote to the standard output"
done

[ "$failures" -eq 0 ]
