#!/usr/bin/env bash
# Information files that cannot be used: adjust (automatic and manual) and
# reset end with the right message and code, and touch neither file nor clock.
source "$(dirname "$0")/lib.sh"
export SKEWADJ_MACHINE=sim:$work/pc
"$SKEWADJ_SIM" new pc --at "1993-04-02 10:00:00.500"
"$SKEWADJ_SIM" show pc >state.before

check() {  # code expected-stderr-file path: every operation that reads the file
  local code=$1 expected=$2 path=$3
  for operation in "" 12 -r; do
    [ -f "$path" ] && cp "$path" content.before
    rc=0
    # shellcheck disable=SC2086
    timeout 10 "$SKEWADJ" -f "$path" $operation >out 2>err || rc=$?
    [ "$rc" -eq "$code" ] || fail "'$path' $operation: exit $rc (want $code)"
    cmp -s "$expected" err || fail "'$path' $operation: message $(head -1 err)"
    if [ -f "$path" ]; then cmp -s content.before "$path" || fail "'$path' $operation: file changed"; fi
  done
}

# Cannot be opened for reading and writing: exit 3 with the usage text. A
# FIFO or a device must not hold the run.
printf 'x\r\n' >readonly.inf
chmod 444 readonly.inf
mkdir adir
mkfifo fifo
for path in missing.inf readonly.inf adir fifo /dev/zero; do
  { printf "Unable to open file '%s' for reading.\n" "$path"; usage; } >expected
  check 3 expected "$path"
done
[ -e missing.inf ] && fail "a missing file was created"

# Opens but holds no valid record: exit 2, no usage text.
good='0\r\n0\r\n0\r\n04/02/1993, 09:00:00\r\n'
contents=(
  ''
  '0\r\n0\r\n0\r\n04/02/1993, 09:00:00\r\n'
  'zero\r\n0\r\n0\r\n04/02/1993, 09:00:00\r\n04/02/1993, 09:00:00\r\n'
  '1e999\r\n0\r\n0\r\n04/02/1993, 09:00:00\r\n04/02/1993, 09:00:00\r\n'
  "${good}13/02/1993, 09:00:00\r\n"
  "${good}04/02/1993, 09:00:60\r\n"
  "${good}04/02/1993 09:00:00\r\n"
)
for content in "${contents[@]}"; do
  printf "$content" >bad.inf
  printf 'Information file, %s, is not valid.\n' bad.inf >expected
  check 2 expected bad.inf
done

"$SKEWADJ_SIM" log pc >log
[ -s log ] && fail "a clock was asked: $(head -3 log)"
[ "$failures" -eq 0 ]
