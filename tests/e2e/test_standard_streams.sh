#!/usr/bin/env bash
# The standard error stream on a device (here a pipe): each line goes out in
# one write, the bytes as on a file; two messages of one run keep their order.
source "$(dirname "$0")/lib.sh"
command -v strace >/dev/null || { echo "FAIL: strace is not installed"; exit 1; }
export SKEWADJ_MACHINE=sim:$work/no-such-pc

# The writes of a run whose standard error is a pipe into cat: their lengths
# (one a line) go to $1, what came down the pipe to $2.
writes_on_pipe() {
  local lengths=$1 bytes=$2
  shift 2
  { strace -o trace -e trace=write -e signal=none "$SKEWADJ" "$@" 2>&1 >/dev/null || true; } | cat >"$bytes"
  sed -n 's/^write(2, .* = \([0-9]*\)$/\1/p' trace | paste -sd' ' >"$lengths"
  ! grep -q '^write(2, .* = -1' trace || fail "skewadj $*: a write failed: $(grep '= -1' trace | head -1)"
}

writes_on_pipe lengths bytes '-?'
usage | cmp -s - bytes || fail "usage on a pipe: $(od -c bytes | head -3)"
want=$(usage | awk '{ print length($0) + 1 }' | paste -sd' ')
[ "$(cat lengths)" = "$want" ] || fail "usage on a pipe: writes of $(cat lengths), want one a line: $want"

# A message and the usage after it: the message's line first, in a write of
# its own.
writes_on_pipe lengths bytes a b
{ echo 'Improper number of arguments.'; usage; } | cmp -s - bytes || fail "an error and the usage: $(head -2 bytes)"
[ "$(cut -d' ' -f1 lengths)" = 30 ] || fail "an error and the usage: first write of $(cut -d' ' -f1 lengths) bytes"

[ "$failures" -eq 0 ]
