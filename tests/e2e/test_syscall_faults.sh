#!/usr/bin/env bash
# Every system call of a run on the simulated PC fails in turn, one per run,
# for the automatic, manual, reset and install operations. After each: an exit
# code of the documented set, one line naming what failed, the information
# file its old bytes or its new bytes, success only when every write reached
# the disk, and the RTC where the file says it is. An interrupted call is made
# again: the run ends as if nothing had happened. A fault in the journal's
# files changes nothing but the journal: the run succeeds as without the
# fault, saying at most one line about the journal.
# SWEEP_TABLE=FILE keeps every point's outcome; SWEEP_JOBS sets the parallelism.
source "$(dirname "$0")/lib.sh"

needs_strace || exit 77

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
  # A journal with a line in it, to be read through and appended to.
  case $op in
    install) ;;
    *) record 'skewadj journal 1' 'install 1993-03-25 01:59:38.000 +0 0.000000000000 0.000000000000 0.000000 0 +0' >"pre/$op/skewadj.jnl" ;;
  esac
done

clock_errors() { "$SKEWADJ_SIM" show pc | sed -n 's/^\(rtc\|dos\)-error //p' | paste -sd' '; }
near() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a - b < 0.1 && b - a < 0.1) }'; }

# The run without a fault: what each point is held against, and how many calls
# of each kind come before the program's own first one, the opening of the
# information file (the dynamic loader's, a sanitizer's).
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
      /^openat\(.*"skewadj\.inf"/ { own = 1 }
      /^[a-z]+\(/ { name = $0; sub(/\(.*/, "", name); if (own) count[name]++; else skip[name]++ }
      END {
        for (name in count) print name, skip[name] + 0, count[name]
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

# Whether the file of a failed write, seek or sync was written and synced
# after the failure.
written_again() {
  local file=${2#* }
  file=${file% #*}
  sed 's/^[0-9]* *//' "$1/trace" | awk -v file="$file" '
    function target(line,   t) { t = line; sub(/^[^<]*</, "", t); sub(/>.*/, "", t); sub(/.*\//, "", t); return t }
    /\(INJECTED\)$/ { failed = 1; next }
    failed && target($0) == file && /^write\(/ && !/= -1/ { written = 1 }
    written && target($0) == file && /^fsync\(/ && /= 0$/ { synced = 1 }
    END { exit !synced }'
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
  class=
  case $fault in
    *" skewadj.jnl #"* | *" skewadj.jnt #"* | *" skewadj.bad #"*)
      [ "$rc" -eq 0 ] && [ "$file" = new ] && [ "$lines" -le 1 ] ||
        fail "$label ($fault): a journal's fault changed the run: exit $rc, file $file, $lines lines"
      case $message in "" | "Journal 'skewadj.jnl' "*) ;; *) fail "$label ($fault): said $message" ;; esac
      near "$rtc" "$base_rtc" || fail "$label ($fault): rtc-error $rtc"
      printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$op" "$fault" "$errno" "exit $rc, file $file, journal" "$message" "" >>table
      continue ;;
  esac
  if [ "$rc" -eq 0 ]; then
    [ "$lines" -eq 0 ] || fail "$label ($fault): success with a message: $message"
    [ "$file" = new ] || fail "$label ($fault): success with the file $file"
    # Success is for a failure that leaves nothing unwritten (a read, the close
    # of a file only read, install's look for an existing file), for the
    # directory of the simulated PC's last save, which holds no clock setting
    # (each was saved when it was made, or refused), and for a write made again
    # and synced after it.
    case $errno:$fault in
      EINTR:* | *:"read "* | *:"close pc "* | *:"openat skewadj.inf #1" | *:*" . #"*) ;;
      *:"write "* | *:"lseek "* | *:"fsync "*)
        if written_again "$dir" "$fault"; then class=" (written again)"; else
          fail "$label ($fault): success, but nothing was written and synced after the failure"
        fi ;;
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
  near "$rtc" "$want" || fail "$label ($fault): rtc-error $rtc against a file $file"
  near "$dos" "$base_dos" || near "$dos" +0.000 || fail "$label ($fault): dos-error $dos"
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$op" "$fault" "$errno" "exit $rc, file $file$class" "$message" "$second" >>table
done <point_list

[ -z "${SWEEP_TABLE:-}" ] || cp table "$SWEEP_TABLE"

# Faults that last: every call of the kind on the information file fails from
# the Nth on (strace -P fails only the calls on that path).
unheld() { echo "The clocks moved by $1 s, which the file may not hold: run skewadj -r on it once it can be written."; }
# operation | call:error:from | exit | file after | RTC error after | message lines
lasting=(
  "automatic|write:ENOSPC:2|5|old|+2.999|Unable to write file 'skewadj.inf'.|$(unheld +3)"
  "automatic|lseek:EIO:2|5|old|+2.999|Unable to write file 'skewadj.inf'.|$(unheld +3)"
  "manual|write:EIO:2|5|old|-25.001|Unable to write file 'skewadj.inf'.|$(unheld -25)"
  "manual|fsync:EIO:2|5|new|-25.001|Unable to write file 'skewadj.inf'.|$(unheld -25)"
  "automatic|read:EIO:1|3|old|+0.000|Unable to read file 'skewadj.inf'."
  "reset|read:EIO:1|3|old|+0.000|Unable to read file 'skewadj.inf'."
)
# -r, then an automatic run: on the file as the faulted run left it, they must
# end where they end after the run without a fault.
restart() {
  SKEWADJ_MACHINE=sim:pc "$SKEWADJ" -r && SKEWADJ_MACHINE=sim:pc "$SKEWADJ" && clock_errors
}
for op in automatic manual; do
  mkdir -p "restarted/$op"
  cp "base/$op"/pc "base/$op"/skewadj.inf "restarted/$op/"
  (cd "restarted/$op" && restart >clocks) || fail "$op without a fault: -r and a run after it"
done
for row in "${lasting[@]}"; do
  IFS='|' read -r op fault code after error _ <<<"$row"
  IFS=: read -r call errno from <<<"$fault"
  case="$op, every $call from call $from"
  mkdir -p "lasting/$op.$call"
  cd "lasting/$op.$call" || exit 1
  cp "$work/pre/$op"/* .
  rc=0
  # shellcheck disable=SC2086
  SKEWADJ_MACHINE=sim:pc strace -f -o trace -P "$PWD/skewadj.inf" -e inject="$call:error=$errno:when=$from+" \
    "$SKEWADJ" ${ARGS[$op]} >out 2>err || rc=$?
  [ "$rc" -eq "$code" ] || fail "$case: exit $rc"
  IFS='|' read -ra expected <<<"${row#*|*|*|*|*|}"
  printf '%s\n' "${expected[@]}" | cmp -s - err || fail "$case: $(cat err)"
  if [ "$after" = old ]; then want=$work/pre/$op/skewadj.inf; else want=$work/base/$op/skewadj.inf; fi
  cmp -s "$want" skewadj.inf || fail "$case: the file is not its $after bytes"
  read -r rtc _ <<<"$(clock_errors)"
  near "$rtc" "$error" || fail "$case: rtc-error $rtc"
  if [ "$code" -eq 5 ]; then
    # As the message says: a new period, and the step is not made again.
    restart >restarted || fail "$case: -r and a run after it"
    cmp -s "$work/restarted/$op/clocks" restarted || fail "$case: after -r, $(cat restarted)"
  else
    [ -z "$("$SKEWADJ_SIM" log pc)" ] || fail "$case: a clock was asked"
  fi
  cd "$work" || exit 1
done

# A step whose DOS setting is refused and whose record can then not be
# written: the refusal is told before what the file lacks, so the user knows
# the step reached the RTC alone.
mkdir -p lasting/both
cd lasting/both || exit 1
cp "$work/pre/automatic"/* .
"$SKEWADJ_SIM" set pc --fail dos-set
rc=0
SKEWADJ_MACHINE=sim:pc strace -f -o trace -P "$PWD/skewadj.inf" -e inject=write:error=ENOSPC:when=2+ \
  "$SKEWADJ" >out 2>err || rc=$?
[ "$rc" -eq 5 ] || fail "a refused DOS setting and a lasting write fault: exit $rc"
printf '%s\n' "Simulated PC 'pc': request 21 2D refused (injected fault dos-set)." \
  "Unable to write file 'skewadj.inf'." "$(unheld +3)" | cmp -s - err ||
  fail "a refused DOS setting and a lasting write fault: $(cat err)"
cmp -s "$work/pre/automatic/skewadj.inf" skewadj.inf || fail "a refused DOS setting: the file is not its old bytes"
read -r rtc dos <<<"$(clock_errors)"
near "$rtc" +2.999 && near "$dos" +0.000 || fail "a refused DOS setting: rtc-error $rtc, dos-error $dos"
cd "$work" || exit 1

# The outcomes, each class once with the number of its points; the system's
# reason is left out of the simulated PC's messages.
awk -F'\t' '{ message = $5; sub(/: [A-Z][a-z].*\.$/, ".", message); n[$1 "\t" $4 "\t" message]++ }
  END { for (key in n) print key "\t" n[key] }' table | sort
echo "$(wc -l <table) fault points in $(awk -v s="$started" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }') s"
[ "$failures" -eq 0 ]
