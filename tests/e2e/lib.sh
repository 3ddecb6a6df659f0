# Shared by the end-to-end tests: a work directory of their own, the failure
# count, and the texts that several tests compare against.
set -euo pipefail
# shellcheck source=../support/needs.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/needs.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Lines of an information file as written: each ended by CR LF.
record() { printf '%s\r\n' "$@"; }

usage() {
  printf '%s\n' \
    'USAGE: Auto adjustment:                        skewadj [ -f inf_file ]' \
    '       Adjust clock forward seconds:           skewadj [ -f inf_file ] seconds' \
    '       Adjust clock backwards seconds:         skewadj [ -f inf_file ] -seconds' \
    '       Install the information file:           skewadj [ -f inf_file ] -i' \
    '       Reset the all except adjustment factor: skewadj [ -f inf_file ] -r' \
    '       Move clock forward one hour:            skewadj [ -f inf_file ] +h' \
    '       Move clock backwards one hour:          skewadj [ -f inf_file ] -h' \
    '   Examples:' \
    '                skewadj' \
    '                skewadj -f c:\misc\skewadj.inf 12' \
    '                skewadj -25' \
    '                skewadj -i'
}

# One row of a table of skewadj-status's runs on the simulated PC pc: runs
# "$STATUS" with ARGUMENTS (split into words) into out and err, the files as
# they were kept in inf.before and jnl.before, and fails where it exits
# other than CODE, changes the information file, or asks the PC for more
# than readings of the clock. Leaves its exit code in rc.
status_row() {  # arguments code
  cp skewadj.inf inf.before
  cp skewadj.jnl jnl.before
  "$SKEWADJ_SIM" log pc --clear >/dev/null
  rc=0
  # shellcheck disable=SC2086
  "$STATUS" $1 >out 2>err </dev/null || rc=$?
  [ "$rc" -eq "$2" ] || fail "$1: exit $rc, $(cat out err)"
  cmp -s inf.before skewadj.inf || fail "$1: the information file changed"
  if "$SKEWADJ_SIM" log pc | grep -v '^1A 0[24] '; then fail "$1: a request other than a reading of the clock"; fi
}
