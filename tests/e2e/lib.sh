# Shared by the end-to-end tests: a work directory of their own, the failure
# count, and the texts that several tests compare against.
set -euo pipefail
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
