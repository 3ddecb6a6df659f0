# The packaged programs run from a scratch root: usage, three weeks of a
# simulated PC, the report, and the manual page's steps in a root where dpkg
# installed the package. Sourced by package.sh, with its work folder, root,
# tree and failure count, for a package of this machine's architecture.
skewadj=$root/usr/sbin/skewadj
sim=$root/usr/bin/skewadj-sim
code=0
"$skewadj" '-?' 2>"$work/usage" || code=$?
[ "$code" -eq 1 ] && [ "$(wc -l <"$work/usage")" -eq 12 ] && grep -q '^USAGE: Auto adjustment: ' "$work/usage" ||
  fail "the packaged skewadj -? gave exit code $code and: $(cat "$work/usage")"

# Three weeks of a clock 23 ppm fast with an automatic run each morning (the
# last just before a correction by hand), then a day and the next run.
cd "$work"
on_pc() { SKEWADJ_MACHINE=sim:pc "$skewadj" -f skewadj.inf "$@"; }
"$sim" new pc --at "2027-01-04 08:00:00" --drift 23
on_pc -i
for ((day = 1; day <= 21; day++)); do
  "$sim" advance pc 1d
  on_pc
done
on_pc -42
"$sim" advance pc 1d
on_pc || fail "the packaged skewadj's automatic run gave exit code $?"
factor=$(sed -n '1s/\r$//p' skewadj.inf)
# 42 s over 21 days: the clock gains 23.15 millionths of a second a second.
awk -v f="$factor" 'BEGIN { exit !(f > -2.32e-05 && f < -2.31e-05) }' ||
  fail "the factor learned is '$factor', not 23.15 ppm fast"
error=$("$sim" show pc | sed -n 's/^rtc-error //p')
awk -v e="$error" 'BEGIN { exit !(e > -1 && e < 1) }' || fail "the RTC is $error s off after the automatic run"
echo "package: a simulated PC 23 ppm fast, after the correction and a day: factor$factor, RTC off by $error s"

status=$root/usr/bin/skewadj-status
if [ -x "$status" ]; then
  "$status" -f skewadj.inf -n >"$work/status.txt" || fail "the packaged skewadj-status -n gave exit code $?"
  [ -s "$work/status.txt" ] || fail "the packaged skewadj-status printed nothing"
  SKEWADJ_MACHINE=sim:pc "$status" -f skewadj.inf --prometheus >"$work/status.prom" ||
    fail "the packaged skewadj-status --prometheus gave exit code $?"
  grep -q '^skewadj_' "$work/status.prom" || fail "the packaged skewadj-status --prometheus wrote no skewadj_ metric"
  sed 's/^/package: skewadj-status: /' "$work/status.txt"
else
  echo "package: SKIPPED: skewadj-status is not in this package"
fi

# The manual page's steps as written, in a root where dpkg installed the
# package; then its removal and purge.
steps=0
bash "$src/tests/dist/man_steps.sh" "$deb" || steps=$?
case $steps in
  0) echo "package: the steps of skewadj(8) work as written on a fresh install" ;;
  77) echo "package: SKIPPED: the steps of skewadj(8)" ;;
  *) fail "the steps of skewadj(8) did not work as written (above)" ;;
esac
