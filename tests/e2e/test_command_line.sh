#!/usr/bin/env bash
# Every argument error and the usage text, byte for byte, through the program.
source "$(dirname "$0")/lib.sh"
# No clock is needed for any of these; a machine that does not exist proves it.
export SKEWADJ_MACHINE=sim:$work/no-such-pc

check() {  # expected-code expected-first-line(s) -- arguments...
  local code=$1 message=$2
  shift 3
  local rc=0
  "$SKEWADJ" "$@" >out 2>err || rc=$?
  { printf '%b' "$message"; usage; } >expected
  if [ "$rc" -ne "$code" ] || ! cmp -s expected err || [ -s out ]; then
    echo "FAIL: skewadj $*: exit $rc (want $code)"
    diff <(od -c expected) <(od -c err) | head -10 || true
    failures=$((failures + 1))
  fi
}

check 1 '' -- '-?'
check 1 '' -- '-?' x y
check 1 "Unrecognized option, '-?'\n" -- -f x '-?'
check 1 'Improper number of arguments.\n' -- -f
check 1 'Improper number of arguments.\n' -- -F
check 1 'Improper number of arguments.\n' -- -f x -i extra
check 1 'Improper number of arguments.\n' -- -i -f x
check 1 'Improper number of arguments.\n' -- a b
for argument in - + --5 -+5 +-5 abc -x '-fx' '+'; do
  check 1 "Unrecognized option, '$argument'\n" -- "$argument"
done
# A number of another form or beyond a 16-bit step is a slip, refused before
# any clock or file is touched (the machine does not exist).
for argument in 100000 65536 32768 -32769 40000 0x5 12abc 1.5 5m -1:30 2.7 +5s 99999999999999999999; do
  check 1 "Improper correction, '$argument': whole seconds from -32768 to 32767.\n" -- "$argument"
done
check 1 "Improper correction, '1e3': whole seconds from -32768 to 32767.\n" -- -f x 1e3

# The usage text's lines have the lengths the layout promises.
usage | awk '{ sub(/\r$/, ""); printf "%d ", length($0) }' >lengths
[ "$(cat lengths)" = "70 78 79 73 73 73 73 12 23 49 27 26 " ] || { echo "FAIL: usage line lengths $(cat lengths)"; failures=$((failures + 1)); }

# An unknown machine is refused before the command line is read.
rc=0
SKEWADJ_MACHINE=pdp11 "$SKEWADJ" '-?' >out 2>err || rc=$?
printf "Unknown machine 'pdp11'.\n" | cmp -s - err && [ "$rc" -eq 4 ] || { echo "FAIL: unknown machine: exit $rc"; cat err; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] && echo "command line: all cases passed"
exit "$failures"
