# The profile in the guest, run by its /init: for each build under
# /builds, the system calls of an automatic run, of +h and of -? (strace -c),
# then the CPU time of each, rounds taken in turn with busybox `true`.
# Then the page faults of each, and a timed trace of one automatic run.
# Prints PROFILE lines. Runs only inside the test guest: its /init sets the
# marker, its kernel command line names the mode and its root holds
# /guest/in-guest.
if [ "${SKEWADJ_VM_GUEST:-}" != 1 ] || [ ! -e /guest/in-guest ] || ! grep -q 'skewadj_vm=' /proc/cmdline; then
  echo "$0: runs only inside the skewadj test guest" >&2
  exit 99
fi
. /guest/guest_lib.sh || exit 99

ROUNDS=${ROUNDS:-3}
builds=$(cat /builds/list)

set_clocks() { date -u -s "$1" >/dev/null && hwclock -w -u; }

work=$(mktemp -d)
cd "$work" || exit 1

# a learned factor (the clock lost 30 s in a day), so that each automatic run
# steps the clocks
set_clocks "2026-04-01 06:00:00"
/builds/static/skewadj -f bench.inf -i
set_clocks "2026-04-02 05:59:30"
/builds/static/skewadj -f bench.inf 30
# the same record and journal for the automatic run with a plain setting,
# which then owes as much as the automatic run in each round
cp bench.inf plain.inf
cp bench.jnl plain.jnl

# OPERATION ARGUMENTS...: the operation's name and skewadj's arguments;
# plain is the automatic run on a record of its own with the RTC set as an
# ordinary process (SKEWADJ_HOST_PLAIN_SET=1: no locked memory, no real-time
# priority)
operations="automatic plain hour usage"
operation_arguments() {
  case $1 in
    automatic) echo "-f bench.inf" ;;
    plain) echo "-f plain.inf" ;;
    hour) echo "-f bench.inf +h" ;;
    usage) echo "-?" ;;
  esac
}
# OPERATION: the environment the operation runs in, for a subshell
operation_environment() {
  if [ "$1" = plain ]; then export SKEWADJ_HOST_PLAIN_SET=1; else unset SKEWADJ_HOST_PLAIN_SET; fi
}

for build in $builds; do
  for operation in $operations; do
    # shellcheck disable=SC2046
    (operation_environment "$operation"
      /usr/bin/strace -c -f -o calls.txt "/builds/$build/skewadj" $(operation_arguments $operation) >/dev/null 2>&1)
    total=$(awk '$NF == "total" { print $4 }' calls.txt)
    echo "PROFILE-CALLS $build $operation calls=$total"
    awk -v build="$build" -v operation="$operation" '
      $1 ~ /^[0-9.]+$/ && $NF != "total" { printf "PROFILE-TABLE %s %s %s x%s %s us\n", build, operation, $NF, $4, $2 * 1e6 }' \
      calls.txt | head -8
  done
done
/usr/bin/strace -c -f -o calls.txt /bin/true
echo "PROFILE-CALLS busybox true calls=$(awk '$NF == "total" { print $4 }' calls.txt)"

cpu() { RTCPROBE_QUIET=1 rtcprobe run "$@" | sed -n 's/.*cpu_ms=\([0-9.]*\).*/\1/p'; }
for _ in $(seq "$ROUNDS"); do
  echo "PROFILE-CPU busybox true cpu_ms=$(cpu /bin/true)"
  for build in $builds; do
    for operation in $operations; do
      # shellcheck disable=SC2046
      echo "PROFILE-CPU $build $operation cpu_ms=$(operation_environment "$operation"
        cpu "/builds/$build/skewadj" $(operation_arguments $operation))"
    done
  done
done
# page faults of one run each, and where the time of an automatic run of the
# static build goes, call by call (-r: since the call before, -T: in the call)
for build in $builds; do
  for operation in automatic hour usage; do
    # shellcheck disable=SC2046
    faults=$(command time -f %R "/builds/$build/skewadj" $(operation_arguments $operation) 2>&1 >/dev/null | tail -1)
    echo "PROFILE-FAULTS $build $operation minflt=$faults"
  done
done
echo "PROFILE-FAULTS busybox true minflt=$(command time -f %R /bin/true 2>&1 | tail -1)"
/usr/bin/strace -r -T -o trace.txt /builds/static/skewadj -f bench.inf
sed 's/^/PROFILE-TRACE /' trace.txt
echo "PROFILE-DONE"
