#!/usr/bin/env bash
# Install: the new file byte for byte, the refusals, and no file left behind
# by an install that fails after creating it.
source "$(dirname "$0")/lib.sh"

run() {  # runs skewadj with the arguments; the exit code in rc
  rc=0
  "$SKEWADJ" "$@" >out 2>err || rc=$?
  if [ -s out ]; then fail "skewadj $*: wrote to the standard output"; fi
}

installed() {
  printf '%s\r\n' '      0.000000000000' '      0.000000000000' '            0.000000' \
    '03/15/1993, 08:05:09' '03/15/1993, 08:05:09'
}

export SKEWADJ_MACHINE=sim:$work/pc
"$SKEWADJ_SIM" new pc --at "1993-03-15 08:05:08.300"

# A new file: the three zeros and the reading, just after the clock's tick.
run -i
[ "$rc" -eq 0 ] || fail "install: exit $rc"
[ -s err ] && fail "install: wrote $(cat err)"
installed | cmp -s - skewadj.inf || fail "install: file differs"
"$SKEWADJ_SIM" log pc >log
[ "$(tail -1 log)" = "1A 04 CX=1993 DX=0315" ] || fail "install: reading $(tail -1 log)"
if grep -q ' 03 \| 05 \|^21' log; then fail "install: set a clock"; fi

# A second install, and one on a read-only file, are refused; the file stays.
refusal() { printf 'Information file, %s, already exists.\nPlease delete the old file first.\n' "$1"; }
cp skewadj.inf before
for mode in 644 444; do
  chmod "$mode" skewadj.inf
  run -i
  [ "$rc" -eq 1 ] || fail "install again ($mode): exit $rc"
  refusal skewadj.inf | cmp -s - err || fail "install again ($mode): message $(cat err)"
  cmp -s before skewadj.inf || fail "install again ($mode): file changed"
done
chmod 644 skewadj.inf

# Paths that cannot be created: a missing directory, a directory, a device.
mkdir adir
for path in missing/x.inf adir /dev/zero; do
  run -f "$path" -i
  [ "$rc" -eq 1 ] || fail "install $path: exit $rc"
  { printf "Unable to open file '%s' for creation.\n" "$path"; usage; } | cmp -s - err ||
    fail "install $path: message $(head -1 err)"
done
[ -e missing ] && fail "install created a directory"

# The clock fails after the file was created: the file is removed again.
rows=(
  "--stopped yes|Real-time clock is not running."
  "--fail rtc-read|"
)
for row in "${rows[@]}"; do
  setting=${row%%|*}
  message=${row#*|}
  rm -f pc2
  "$SKEWADJ_SIM" new pc2 --at "1993-03-15 08:05:08.300"
  # shellcheck disable=SC2086
  "$SKEWADJ_SIM" set pc2 $setting
  rc=0
  SKEWADJ_MACHINE=sim:$work/pc2 "$SKEWADJ" -f new.inf -i >out 2>err || rc=$?
  [ "$rc" -eq 4 ] || fail "install ($setting): exit $rc"
  [ "$(wc -l <err)" -eq 1 ] || fail "install ($setting): message $(cat err)"
  if [ -n "$message" ]; then printf '%s\n' "$message" | cmp -s - err || fail "install ($setting): $(cat err)"; fi
  [ -e new.inf ] && fail "install ($setting): left the file behind"
done

# A file that cannot be written is removed as well (every write fails under
# a file-size limit of 0, the simulated PC's own state too).
# The messages go through a pipe: a file would be over the limit as well.
set +e
(ulimit -f 0; exec "$SKEWADJ" -f big.inf -i 2>&1 >/dev/null) | cat >err
rc=${PIPESTATUS[0]}
set -e
[ "$rc" -eq 5 ] || fail "install over the size limit: exit $rc"
[ "$(head -1 err)" = "Unable to write file 'big.inf'." ] || fail "install over the size limit: $(cat err)"
[ -e big.inf ] && fail "install over the size limit: left the file behind"

[ "$failures" -eq 0 ]
