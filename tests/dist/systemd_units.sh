#!/usr/bin/env bash
# The systemd units and the example drop-in: systemd-analyze verify reports
# nothing, and each service's exposure stays within what its job allows.
# Usage: systemd_units.sh SOURCE_DIR BINARY_DIR
source "$(dirname "$0")/lib.sh"
need systemd systemd-analyze
need man-db man
src=$1
bin=$(cd "$2" && pwd)
# The highest exposure (of 10) accepted: root with CAP_SYS_TIME, the RTC
# devices, and the clock calls are what the run needs; root with no
# capability and the RTC read alone what the shutdown's line needs.
EXPOSURE_LIMIT=1.3
SHUTDOWN_EXPOSURE_LIMIT=0.7

# verify wants the programs the units start and the manual page they name,
# which are not installed here: the built ones stand in.
units=$work/units
mkdir -p "$units/skewadj.service.d" "$work/man/man8" "$work/man/man1"
status=$bin/skewadj-status
[ -x "$status" ] || status=/bin/true
for unit in skewadj.service skewadj.timer skewadj-shutdown.service; do
  sed -e "s|/usr/sbin/skewadj|$bin/skewadj|; s|/usr/bin/skewadj-status|$status|" "$src/contrib/systemd/$unit" >"$units/$unit"
done
sed -e "s|/usr/bin/skewadj-status|$status|" "$src/contrib/systemd/prometheus-textfile.conf" \
  >"$units/skewadj.service.d/prometheus-textfile.conf"
cp "$src/man/skewadj.8" "$work/man/man8/"
cp "$src/man/skewadj-status.1" "$work/man/man1/"

verify() {
  local report
  report=$(MANPATH=$work/man systemd-analyze verify "$@" 2>&1) || fail "systemd-analyze verify $*: exit code $?"
  [ -z "$report" ] || fail "systemd-analyze verify: $report"
}
verify "$units/skewadj.service" "$units/skewadj.timer" "$units/skewadj-shutdown.service"
# The drop-in was verified with the service only if a fault in it is seen.
echo 'NoSuchSetting=1' >>"$units/skewadj.service.d/prometheus-textfile.conf"
MANPATH=$work/man systemd-analyze verify "$units/skewadj.service" 2>&1 | grep -q 'prometheus-textfile.conf.*NoSuchSetting' ||
  fail "systemd-analyze verify does not read the drop-in"

# exposure UNIT LIMIT
exposure() {
  local security level
  security=$(systemd-analyze security --offline=yes "$src/contrib/systemd/$1" 2>&1) ||
    { fail "systemd-analyze security $1: exit code $?"; return; }
  level=$(sed -n "s/.*Overall exposure level for $1: \([0-9.]*\).*/\1/p" <<<"$security")
  echo "exposure of $1: ${level:-unknown}"
  [ -n "$level" ] && awk -v e="$level" -v l="$2" 'BEGIN { exit !(e <= l) }' ||
    fail "exposure of $1 ${level:-unknown} is above $2: $security"
}
exposure skewadj.service "$EXPOSURE_LIMIT"
exposure skewadj-shutdown.service "$SHUTDOWN_EXPOSURE_LIMIT"
[ "$failures" -eq 0 ]
