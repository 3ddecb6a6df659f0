#!/usr/bin/env bash
# Every system call of a run on the simulated PC fails in turn, one per run,
# for the automatic, manual, reset and install operations. After each: an exit
# code of the documented set, one line naming what failed, the information
# file its old bytes or its new bytes, success only when every write reached
# the disk, and the RTC where the file says it is. An interrupted call is made
# again: the run ends as if nothing had happened.
# SWEEP_TABLE=FILE keeps every point's outcome; SWEEP_JOBS sets the parallelism.
source "$(dirname "$0")/lib.sh"

SKIP=77
if ! command -v strace >/dev/null; then
  "$TESTS_DIR/../scripts/ensure-packages.sh" strace >/dev/null 2>&1 || true
fi
if ! command -v strace >/dev/null; then
  echo "SKIP: strace is not installed and could not be installed"
  exit $SKIP
fi
if ! strace -f -o /dev/null true 2>/dev/null; then
  echo "SKIP: strace cannot trace here (ptrace is not permitted)"
  exit $SKIP
fi

started=$(date +%s.%N)
SYSCALLS=openat,read,write,lseek,fsync,flock,close,rename
# The errors each call is failed with, EINTR for all of them.
declare -A ERRNOS=(
  [openat]="EACCES EINTR" [read]="EIO EINTR" [write]="ENOSPC EIO EINTR" [lseek]="EIO EINTR"
  [fsync]="EIO ENOSPC EINTR" [flock]="ENOLCK EINTR" [close]="EIO EINTR" [rename]="EACCES EIO EINTR"
)
declare -A ARGS=([automatic]="" [manual]="-25" [reset]="-r" [install]="-i")

# Earns 4 s x 0.625 = 2.5 s at the reading 10:00:01: a step of +3 s.
owed() { record '     0.6250000000000' '      0.000000000000' '            0.000000' '04/02/1993, 09:59:57' '04/01/1993, 10:00:00'; }
manual_before() { record '      0.000000000000' '      0.000000000000' '            0.000000' '04/02/1993, 09:00:00' '03/25/1993, 01:59:38'; }

# A simulated PC and, but for install, an information file, as each run starts.
for op in automatic manual reset install; do
  mkdir -p "pre/$op"
  "$SKEWADJ_SIM" new "pre/$op/pc" --at "1993-04-02 10:00:00.500"
  case $op in
    automatic | reset) owed >"pre/$op/skewadj.inf" ;;
    manual) manual_before >"pre/$op/skewadj.inf" ;;
  esac
done

clock_errors() { "$SKEWADJ_SIM" show pc | sed -n 's/^\(rtc\|dos\)-error //p' | paste -sd' '; }
near() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a - b < 0.1 && b - a < 0.1) }'; }

# The run without a fault: what each point is held against, and how many calls
# of each kind the dynamic loader makes before the program's own first one.
for op in automatic manual reset install; do
  mkdir -p "base/$op"
  cp "pre/$op"/* "base/$op/"
  (
    cd "base/$op"
    # shellcheck disable=SC2086
    SKEWADJ_MACHINE=sim:pc strace -f -y -o trace -e trace=$SYSCALLS "$SKEWADJ" ${ARGS[$op]} >out 2>err ||
      echo "FAIL: $op without a fault: exit $?"
    [ ! -s err ] || echo "FAIL: $op without a fault: $(cat err)"
    clock_errors >clocks
    sed 's/^[0-9]* *//' trace | awk '
      /^openat\(.*\.so[."]/ { loader_fd = $0; sub(/.*= /, "", loader_fd); sub(/<.*/, "", loader_fd); last = NR }
      /^[a-z]/ { line[NR] = $0 }
      END {
        for (n = last; n <= NR; ++n) if (line[n] ~ "^close\\(" loader_fd "<") { last = n; break }
        for (n = 1; n <= NR; ++n) {
          if (line[n] == "") continue
          name = line[n]; sub(/\(.*/, "", name)
          if (n <= last) skip[name]++; else own[name]++
        }
        for (name in own) print name, skip[name] + 0, own[name]
      }' >calls
  ) | grep . && failures=$((failures + 1))
done

export SKEWADJ SKEWADJ_SIM SYSCALLS work

# One fault point: OP SYSCALL ERRNO N (the program's own Nth call of the kind).
run_point() {
  local op=$1 call=$2 errno=$3 n=$4 skip args dir rc=0
  skip=$(awk -v c="$call" '$1 == c { print $2 }' "$work/base/$op/calls")
  dir=$work/points/$op.$call.$errno.$n
  mkdir -p "$dir"
  cp "$work/pre/$op"/* "$dir/"
  cd "$dir" || return
  case $op in automatic) args=() ;; manual) args=(-25) ;; reset) args=(-r) ;; install) args=(-i) ;; esac
  SKEWADJ_MACHINE=sim:pc strace -f -y -o trace -e trace="$SYSCALLS" \
    -e inject="$call:error=$errno:when=$((skip + n))" "$SKEWADJ" "${args[@]}" >out 2>err || rc=$?
  echo "$rc" >rc
}
export -f run_point

for op in automatic manual reset install; do
  while read -r call skip own; do
    for errno in ${ERRNOS[$call]}; do
      # One beyond the last call: a run that must complete with no fault injected.
      for n in $(seq 1 $((own + 1))); do echo "$op $call $errno $n"; done
    done
  done <"base/$op/calls"
done >point_list
xargs -P "${SWEEP_JOBS:-6}" -L 1 bash -c 'run_point "$@"' _ <point_list

# What was failed: the call, the file it worked on, and which such call on that
# file it was.
fault_of() {
  sed 's/^[0-9]* *//' "$1/trace" | awk -v here="$(basename "$1")" '
    function target(line,   t) {
      if (line ~ /^(openat|rename)\(/) { t = line; sub(/^[^"]*"/, "", t); sub(/".*/, "", t) }
      else { t = line; sub(/^[^<]*</, "", t); sub(/>.*/, "", t) }
      sub(/.*\//, "", t); sub(/\.new\.[0-9]+$/, ".new", t); if (t == "" || t == here) t = "."
      return t
    }
    { name = $0; sub(/\(.*/, "", name); key = name " " target($0); count[key]++
      if ($0 ~ /\(INJECTED\)$/ && !found) { print key " #" count[key]; found = 1 } }'
}

usage_lines=$(usage | wc -l)
: >table
while read -r op call errno n; do
  dir=points/$op.$call.$errno.$n
  rc=$(cat "$dir/rc")
  fault=$(fault_of "$dir")
  label="$op $call:$errno:$n"
  if [ -z "$fault" ]; then
    # Past the last call: the run is the run without a fault.
    [ "$rc" -eq 0 ] || fail "$label: nothing injected, exit $rc"
    continue
  fi
  if [ -f "pre/$op/skewadj.inf" ]; then old=pre/$op/skewadj.inf; else old=/dev/null; fi
  if cmp -s "base/$op/skewadj.inf" "$dir/skewadj.inf"; then
    file=new
  elif [ -f "$old" ] && cmp -s "$old" "$dir/skewadj.inf"; then
    file=old
  elif [ "$old" = /dev/null ] && [ ! -e "$dir/skewadj.inf" ]; then
    file=absent
  else
    file=MIXED
    fail "$label ($fault): the file is neither its old nor its new bytes: $(od -c "$dir/skewadj.inf" | head -3)"
  fi
  if ! clocks=$(cd "$dir" && clock_errors) || [ -z "$clocks" ]; then
    fail "$label ($fault): the simulated PC's state does not load"
    clocks="? ?"
  fi
  read -r rtc dos <<<"$clocks"
  read -r base_rtc base_dos <"base/$op/clocks"
  lines=$(wc -l <"$dir/err")
  message=$(head -1 "$dir/err" | tr -d '\r')
  second=$(sed -n 2p "$dir/err" | tr -d '\r')
  unrecorded=no
  case $second in "The clocks moved by "*) unrecorded=yes ;; esac

  [ "$rc" -ge 0 ] && [ "$rc" -le 5 ] || fail "$label ($fault): exit $rc"
  if [ "$errno" = EINTR ]; then
    [ "$rc" -eq 0 ] && [ "$file" = new ] && [ "$lines" -eq 0 ] ||
      fail "$label ($fault): an interrupted call was not made again: exit $rc, file $file, $message"
  fi
  if [ "$rc" -eq 0 ]; then
    [ "$lines" -eq 0 ] || fail "$label ($fault): success with a message: $message"
    [ "$file" = new ] || fail "$label ($fault): success with the file $file"
    # Only a failed read, or the close of a file only read, leaves nothing unwritten.
    case $errno:$fault in
      EINTR:* | *:"read "* | *:"close pc "*) ;;
      *) fail "$label ($fault): success although the call failed" ;;
    esac
  else
    case $message in
      *"'skewadj.inf'"* | *" skewadj.inf, "* | "Simulated PC 'pc': "*) ;;
      *) fail "$label ($fault): the message names nothing that failed: $message" ;;
    esac
    expected=1
    case $rc in 1 | 3) if [ "$lines" -gt 1 ]; then expected=$((1 + usage_lines)); fi ;; esac
    [ "$unrecorded" = yes ] && expected=2
    [ "$lines" -eq "$expected" ] || fail "$label ($fault): $lines lines: $(tr -d '\r' <"$dir/err" | paste -sd'|')"
  fi
  # The RTC stands where the file says: stepped when the file holds the new
  # record, or when the message says the file does not hold the step.
  if [ "$file" = new ] || [ "$unrecorded" = yes ]; then want=$base_rtc; else want=+0.000; fi
  class=
  if ! near "$rtc" "$want"; then
    case $message in
      "Simulated PC 'pc': cannot "*"state file"*) class=" UNDONE" ;;
      *) fail "$label ($fault): rtc-error $rtc against a file $file" ;;
    esac
  fi
  near "$dos" "$base_dos" || near "$dos" +0.000 || fail "$label ($fault): dos-error $dos"
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$op" "$fault" "$errno" "exit $rc, file $file$class" "$message" "$second" >>table
done <point_list

[ -z "${SWEEP_TABLE:-}" ] || cp table "$SWEEP_TABLE"
echo "$(wc -l <table) fault points in $(awk -v s="$started" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }') s"
[ "$failures" -eq 0 ]
