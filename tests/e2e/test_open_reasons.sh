#!/usr/bin/env bash
# On this computer's own clocks, the line that the information file did not
# open is followed by the system's reason, and a run without -f that finds no
# file where the service's file is there is pointed to it; then the usage
# text, the exit code as ever. The simulated PC says what DOS says. The
# machine names an RTC device that is not there, and the open fails before
# any clock is asked: a trace shows that nothing but files is touched.
source "$(dirname "$0")/lib.sh"
bin=$(cd "$(dirname "$SKEWADJ")" && pwd)
state_dir=$(sed -n 's/^SKEWADJ_STATE_DIR:[A-Z]*=//p' "$bin/CMakeCache.txt")
[ -n "$state_dir" ] || { echo "FAIL: no SKEWADJ_STATE_DIR in $bin/CMakeCache.txt"; exit 1; }
service_file=$state_dir/skewadj.inf
export SKEWADJ_MACHINE=host:/dev/nonexistent

# Runs skewadj with the arguments; the exit code in rc.
run() {
  rc=0
  "$SKEWADJ" "$@" >out 2>err || rc=$?
  [ ! -s out ] || fail "skewadj $*: wrote to the standard output"
}
# expect CODE LINE...: the run's exit code, and its standard error: the lines, then the usage text.
expect() {
  local code=$1
  shift
  [ "$rc" -eq "$code" ] || fail "$what: exit $rc (want $code)"
  { printf '%s\n' "$@"; usage; } | cmp -s - err || fail "$what: $(head -3 err | paste -sd'|')"
}
reading() { printf "Unable to open file '%s' for reading." "$1"; }
creation() { printf "Unable to open file '%s' for creation." "$1"; }

printf 'x\r\n' >readonly.inf
chmod 444 readonly.inf
mkdir adir
mkfifo fifo
# arguments | exit code | the line after the message (the message follows from the arguments)
rows=(
  "-f missing/x.inf -r|3|No such file or directory (ENOENT)."
  "-f missing/x.inf -i|1|No such file or directory (ENOENT)."
  "-f adir -r|3|Is a directory (EISDIR)."
  "-f readonly.inf -r|3|Permission denied (EACCES)."
  "-f fifo -r|3|Not a regular file."
  "-f /dev/zero -r|3|Not a regular file."
  "-f adir -i|1|File exists (EEXIST)."
  "-r|3|No such file or directory (ENOENT)."
)
for row in "${rows[@]}"; do
  IFS='|' read -r arguments code reason <<<"$row"
  what="skewadj $arguments"
  path=skewadj.inf
  [[ $arguments != -f* ]] || path=$(cut -d' ' -f2 <<<"$arguments")
  # shellcheck disable=SC2086
  run $arguments
  if [[ $arguments == *-i ]]; then message=$(creation "$path"); else message=$(reading "$path"); fi
  expect "$code" "$message" "$reason"
done
[ ! -e missing ] && [ ! -e skewadj.inf ] || fail "a failed open left a file or folder behind"

# A folder the user may not write: the system's refusal, whoever runs it.
mkdir -m 555 closed
chmod 755 "$work"
cp "$SKEWADJ" ./skewadj
as_user() { if [ "$(id -u)" = 0 ]; then setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; else "$@"; fi; }
rc=0
as_user ./skewadj -f closed/x.inf -i >out 2>err || rc=$?
what="install in a folder not writable"
expect 1 "$(creation closed/x.inf)" "Permission denied (EACCES)."

# The same failures on the simulated PC: the message alone, as on DOS.
for arguments in "-f missing/x.inf -r" "-f missing/x.inf -i" "-r"; do
  what="on the simulated PC: skewadj $arguments"
  # shellcheck disable=SC2086
  rc=0
  # shellcheck disable=SC2086
  SKEWADJ_MACHINE=sim:$work/pc "$SKEWADJ" $arguments >out 2>err || rc=$?
  path=skewadj.inf
  [[ $arguments != -f* ]] || path=missing/x.inf
  if [[ $arguments == *-i ]]; then expect 1 "$(creation "$path")"; else expect 3 "$(reading "$path")"; fi
done
[ ! -e pc ] || fail "the simulated PC was asked for a clock"

# Nothing but the information file is opened: no RTC device, no clock read
# or set, for the install and the reset alike.
if needs_strace; then
  for operation in -r -i; do
    strace -f -qq -o trace -e trace=%file,ioctl,clock_adjtime,clock_settime,settimeofday,adjtimex \
      "$SKEWADJ" -f missing/x.inf "$operation" >/dev/null 2>&1 || true
    grep -E 'nonexistent|/dev/rtc|ioctl|clock_|settimeofday|adjtimex' trace >touched || true
    [ ! -s touched ] || fail "skewadj -f missing/x.inf $operation touched a clock: $(head -3 touched)"
    grep -q 'missing/x.inf' trace || fail "skewadj -f missing/x.inf $operation: the trace shows no open of the file"
  done
fi

# The service's file, where the build puts it: one there already is used as
# it is, read only; else it exists only in a mount namespace of this test's
# own (a tmpfs over its parent folder), so the machine's own folders are
# never touched; where no mount namespace can be had (a chroot, whose root is
# no mount point) and the folder is not there at all, root makes it for the
# test and removes it after.
parent=$(dirname "$state_dir")
namespace=(unshare --mount)
[ "$(id -u)" = 0 ] || namespace=(unshare --map-root-user --mount)
for folder in "$bin" "$work"; do
  [[ $folder/ != "$parent"/* ]] || namespace=()
done
[ -e "$service_file" ] && there_before=1 || there_before=0
record_text() { printf "%s\r\n" 0 0 0 "01/01/2027, 00:00:00" "01/01/2027, 00:00:00"; }
mode=
if [ "$there_before" = 1 ]; then
  mode=present
elif [ ${#namespace[@]} -gt 0 ] && [ -d "$parent" ] && "${namespace[@]}" true 2>/dev/null; then
  mode=namespace
elif [ "$(id -u)" = 0 ] && [ -d "$parent" ] && [ ! -e "$state_dir" ]; then
  mode=made
  trap 'rm -rf "$work" "$state_dir"' EXIT
  mkdir "$state_dir" && record_text >"$service_file"
fi
if [ -n "$mode" ]; then
  mkdir home
  mkdir adir/skewadj.inf
  hint="The service's information file is $service_file: add -f $service_file."
  # the folder the run is in and its arguments | exit code | the lines after the message
  rows=(
    "home -r|3|No such file or directory (ENOENT).|$hint"
    "home -f other.inf -r|3|No such file or directory (ENOENT)."
    "adir -r|3|Is a directory (EISDIR)."
  )
  for row in "${rows[@]}"; do
    IFS='|' read -r arguments code reason line <<<"$row"
    read -r folder arguments <<<"$arguments"
    what="skewadj $arguments in $folder, the service's file there"
    rc=0
    if [ "$mode" = namespace ]; then
      # shellcheck disable=SC2086,SC2016
      "${namespace[@]}" bash -c 'mount -t tmpfs skewadj-test "$1" && mkdir -p "$2" &&
        printf "%s\r\n" 0 0 0 "01/01/2027, 00:00:00" "01/01/2027, 00:00:00" >"$2/skewadj.inf" &&
        cd "$3" && shift 3 && exec "$@"' _ "$parent" "$state_dir" "$folder" "$SKEWADJ" $arguments >out 2>err || rc=$?
    else
      # shellcheck disable=SC2086
      (cd "$folder" && exec "$SKEWADJ" $arguments) >out 2>err || rc=$?
    fi
    path=skewadj.inf
    [[ $arguments != -f* ]] || path=other.inf
    lines=("$(reading "$path")" "$reason")
    [ -z "$line" ] || lines+=("$line")
    expect "$code" "${lines[@]}"
  done
  if [ "$mode" = made ]; then
    rm -rf "$state_dir"
    trap 'rm -rf "$work"' EXIT
  fi
else
  cannot_run namespaces "the service's file in $state_dir: a mount namespace of the test's own (unshare --mount), or root to make the folder"
fi
[ "$there_before" = 1 ] || [ ! -e "$service_file" ] || fail "the service's file was left behind"

[ "$failures" -eq 0 ]
