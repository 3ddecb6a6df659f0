#!/usr/bin/env bash
# skewadj-status --apply-rate cut off and failed, and beside an automatic run.
# A day after the last automatic run the old factor owes -2 s. The command is
# killed at each system call in turn, at random moments, and each system call
# fails in turn; after each, an automatic run settles what it left. Every
# time: the file holds the new factor exactly when the journal ends its rate
# intent with a rate line (else an undone line, or no intent at all), the
# report never offers the rate the file holds, and the owed -2 s reached the
# RTC exactly once. Then rounds of the command and an automatic run started
# together in random order: the -2 s applied exactly once in each.
#   CUTOFF_SEED=N to repeat the random kills, CUTOFF_RUNS=N, CUTOFF_ROUNDS=N.
source "$(dirname "$0")/lib.sh"
STATUS=${SKEWADJ_STATUS:-$(dirname "$SKEWADJ_SIM")/skewadj-status}
export SKEWADJ_MACHINE=sim:$work/pc

needs_strace || exit 77
seed=${CUTOFF_SEED:-$(((RANDOM << 15) | RANDOM))}
runs=${CUTOFF_RUNS:-200}
rounds=${CUTOFF_ROUNDS:-200}
echo "seed $seed, $runs random kills, $rounds rounds"

source "$(dirname "$0")/year_journal.sh"
journal 260 23 15 7:0.2 21:-0.3 60:0.1 120:5.2 200:-0.2 260:0.3 >old.jnl
record '       -2.3148148e-05' '                   0' '                 -14' '09/18/2027, 08:00:00' \
  '01/04/2027, 08:00:00' >old.inf
"$SKEWADJ_SIM" new template --at "2027-09-19 08:00:00.500"
fresh() { cp template pc; cp old.inf skewadj.inf; cp old.jnl skewadj.jnl; }
# The file's factor to 12 digits, as either writer's form of it reads.
factor_of() { head -1 "$1" | awk '{ printf "%.12e", $1 }'; }
old_factor=$(factor_of old.inf)

# A whole run: the factor it adopts.
fresh
"$STATUS" --apply-rate >/dev/null || fail "a whole run: exit $?"
new_factor=$(factor_of skewadj.inf)
[ "$new_factor" != "$old_factor" ] || fail "a whole run adopted nothing"

counts_adopted=0 counts_kept=0 counts_undone=0
# check WHAT: after a cut-off or failed command, the automatic run that
# settles it, and the agreement of the file, the journal, the report and the
# clocks.
check() {
  local what=$1 factor lines end rc=0
  factor=$(factor_of skewadj.inf)
  "$SKEWADJ" >run.out 2>run.err || rc=$?
  [ "$rc" -eq 0 ] || fail "$what: the run after: exit $rc $(cat run.err)"
  # The rate intent's completion, if the command reached its intent.
  lines=$(tr -d '\r' <skewadj.jnl | cut -d' ' -f1,14 | grep -A1 '^intent rate$' | tail -n +2 | cut -d' ' -f1 || true)
  case "$factor,$lines" in
    "$new_factor,rate") counts_adopted=$((counts_adopted + 1)) ;;
    "$old_factor,") counts_kept=$((counts_kept + 1)) ;;
    "$old_factor,undone") counts_undone=$((counts_undone + 1)) ;;
    *) fail "$what: the file's factor $factor, the intent completed by '$lines': $(tail -4 skewadj.jnl)" ;;
  esac
  [ "$(factor_of skewadj.inf)" = "$factor" ] || fail "$what: the run after changed the factor"
  end=$(tr -d '\r' <skewadj.jnl | tail -1 | cut -d' ' -f1)
  [ "$end" = auto ] || fail "$what: the journal ends in $end"
  if [ "$factor" = "$new_factor" ] && grep -q '^new rate' <("$STATUS" -n); then
    fail "$what: the report offers the rate the file holds"
  fi
  "$SKEWADJ_SIM" log pc >log
  [ "$(grep -c '^1A 03' log)" -eq 1 ] || fail "$what: RTC settings $(grep -c '^1A 03' log)"
  error=$("$SKEWADJ_SIM" show pc | sed -n 's/^rtc-error //p')
  awk -v e="$error" 'BEGIN { exit !(e > -2.1 && e < -1.9) }' || fail "$what: rtc-error $error, not the owed -2 s"
}

SYSCALLS=openat,read,write,lseek,fsync,flock,close,rename
# The calls a whole command makes of each kind, from its opening of the file.
fresh
strace -f -o trace -e trace=$SYSCALLS "$STATUS" --apply-rate >/dev/null 2>&1 || fail "traced: exit $?"
sed 's/^[0-9]* *//' trace | awk '
  /^openat\(.*"skewadj\.inf"/ { own = 1 }
  /^[a-z]+\(/ { name = $0; sub(/\(.*/, "", name); if (own) count[name]++; else skip[name]++ }
  END { for (name in count) print name, skip[name] + 0, count[name] }' >calls

# --- killed at each system call, and each failed --------------------------------
declare -A ERRNO=([openat]=EACCES [read]=EIO [write]=ENOSPC [lseek]=EIO [fsync]=EIO [flock]=ENOLCK [close]=EIO
  [rename]=EACCES)
positions=0 faults=0
while read -r call skip count; do
  for ((n = 1; n <= count; n++)); do
    fresh
    (strace -f -o /dev/null -e trace="$call" -e inject="$call:signal=KILL:when=$((skip + n))" \
      "$STATUS" --apply-rate >out 2>err) 2>/dev/null || true
    check "killed at $call $n"
    positions=$((positions + 1))
    fresh
    rc=0
    strace -f -o /dev/null -e trace="$call" -e inject="$call:error=${ERRNO[$call]}:when=$((skip + n))" \
      "$STATUS" --apply-rate >out 2>err || rc=$?
    # A journal the fit cannot read is a refusal, exit 1.
    case $rc in 0 | 1 | 2 | 3 | 4 | 5) ;; *) fail "$call $n failed: exit $rc $(cat err)" ;; esac
    [ "$rc" -ne 0 ] || [ "$(factor_of skewadj.inf)" = "$new_factor" ] || fail "$call $n failed: exit 0, kept"
    check "$call $n failed"
    faults=$((faults + 1))
  done
done <calls
echo "killed at $positions system calls and failed at each: adopted $counts_adopted, kept $counts_kept, undone $counts_undone"

# --- killed at random moments ----------------------------------------------------
# The delays are waited within the shell (a read that times out on a pipe
# nothing writes), so that no process start falls between the command's and
# its kill.
exec {pause}<> <(:)
for _ in 1 2 3 4 5; do
  fresh
  start=$EPOCHREALTIME
  "$STATUS" --apply-rate >/dev/null &
  wait $! || fail "a whole run: exit $?"
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%d\n", (e - s) * 1e6 }'
done | sort -n >lengths
length=$(sed -n 3p lengths)
RANDOM=$seed
counts_adopted=0 counts_kept=0 counts_undone=0
for ((run = 1; run <= runs; run++)); do
  fresh
  delay=$(((RANDOM * 32768 + RANDOM) % length + 1))
  "$STATUS" --apply-rate >out 2>err &
  pid=$!
  read -rt "$((delay / 1000000)).$(printf '%06d' $((delay % 1000000)))" -u "$pause" || true
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  check "killed after $delay us"
done
echo "$runs random kills within $length us: adopted $counts_adopted, kept $counts_kept, undone $counts_undone"

# --- beside an automatic run ------------------------------------------------------
once=0
for ((round = 1; round <= rounds; round++)); do
  fresh
  delay=$(awk -v r="$RANDOM" -v l="$length" 'BEGIN { printf "%.6f", r % l / 1e6 }')
  if ((RANDOM % 2)); then
    "$STATUS" --apply-rate >out 2>err &
    first=$!
    sleep "$delay"
    "$SKEWADJ" >run.out 2>run.err &
  else
    "$SKEWADJ" >run.out 2>run.err &
    first=$!
    sleep "$delay"
    "$STATUS" --apply-rate >out 2>err &
  fi
  second=$!
  wait "$first" && wait "$second" || fail "round $round: $(cat err run.err)"
  [ "$(factor_of skewadj.inf)" = "$new_factor" ] || fail "round $round: the factor not adopted"
  "$SKEWADJ" >run.out 2>run.err || fail "round $round: the run after"
  "$SKEWADJ_SIM" log pc >log
  error=$("$SKEWADJ_SIM" show pc | sed -n 's/^rtc-error //p')
  if [ "$(grep -c '^1A 03' log)" -eq 1 ] && awk -v e="$error" 'BEGIN { exit !(e > -2.1 && e < -1.9) }'; then
    once=$((once + 1))
  else
    fail "round $round: rtc-error $error after $(grep -c '^1A 03' log) settings, not the owed -2 s once"
  fi
done
echo "beside an automatic run: the owed -2 s applied once in $once of $rounds rounds"

[ "$failures" -eq 0 ]
