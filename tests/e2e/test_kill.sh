#!/usr/bin/env bash
# Automatic runs killed at random instants. After each: the information file
# is its old bytes or its new ones, the simulated PC's state loads and is one
# of the few states a run saves, and the clocks and the file disagree only
# where the kill fell after the step was made and before its record was
# written: the RTC stepped, the file still old. The reverse, a record of a
# step the clocks never took, must never happen. Then the next run: the owed
# correction has reached both clocks exactly once and is recorded once, or
# the run said it cannot tell and changed nothing. And the same next run
# again from the state the kill left, its journal damaged in turn (a torn
# last line, a bad line before the last, random bytes after it): it must end
# exactly as the run from the undamaged journal, every whole line of the
# damaged journal carried into the new one, a pending intent among them, or,
# where the run cannot tell, with the damaged journal left as it was.
#   KILL_SEED=N to repeat a sequence of delays, KILL_RUNS=N for more runs.
source "$(dirname "$0")/lib.sh"
export SKEWADJ_MACHINE=sim:$work/pc

seed=${KILL_SEED:-$(((RANDOM << 15) | RANDOM))}
runs=${KILL_RUNS:-300}
echo "seed $seed, $runs runs"

# One day at 0.001 s a second earns 86 s: the RTC's time and the DOS time are set.
"$SKEWADJ_SIM" new template --at '1993-04-02 10:00:00.500'
record '   0.001000000000000' '      0.000000000000' '            0.000000' \
  '04/01/1993, 10:00:01' '04/01/1993, 10:00:01' >old.inf
record 'skewadj journal 2' 'install 1993-04-01 10:00:01.000 +0 0.000000000000 0.000000000000 0.000000 0 +0 - - - -' >old.jnl
fresh() { cp template pc; cp old.inf skewadj.inf; cp old.jnl skewadj.jnl; }
errors() { "$SKEWADJ_SIM" show pc | sed -n 's/^\(rtc\|dos\)-error //p' | paste -sd' '; }
total() { sed -n 3p skewadj.inf | tr -d ' \r'; }
near() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a - b < 0.5 && b - a < 0.5) }'; }

# A run's length, the start of timeout included: the median of seven whole runs.
for _ in 1 2 3 4 5 6 7; do
  fresh
  start=$EPOCHREALTIME
  timeout --foreground --preserve-status -s KILL 60 "$SKEWADJ" || fail "a whole run failed"
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%d\n", (e - s) * 1e6 }'
done >lengths
length=$(sort -n lengths | sed -n 4p)
cp skewadj.inf new.inf
cp pc whole.state
read -r whole_rtc whole_dos <<<"$(errors)"
whole_total=$(total)
whole_line=$(tail -1 skewadj.jnl | cut -d' ' -f8-9)
# The lines of a whole run's journal, each with its CR: version, install,
# intent, auto.
mapfile -t whole_lines <skewadj.jnl
echo "a whole run takes $length us; kills fall from 1 us to then"

RANDOM=$seed
before=0 window=0 window_dos=0 after=0 finished=0 left_behind=0
once=0 doubled=0 lost=0 told=0 settled=0 undone=0
damages=("a torn last line" "a bad line before the last" "random bytes after it")
damaged_runs=(0 0 0) damaged_carried=(0 0 0) damaged_unseen=0
damaged_once=0 damaged_doubled=0 damaged_lost=0 damaged_told=0
# damage KIND: damages the journal as the kill left it.
damage() {
  local lines count text at octal bytes=
  mapfile -t lines <skewadj.jnl
  count=${#lines[@]}
  case $1 in
    0) # the first characters of the line a run would write next, without its LF
      text=${whole_lines[$((count < 4 ? count : 3))]}
      printf '%s' "${text:0:$((1 + RANDOM % ${#text}))}" >>skewadj.jnl ;;
    1) # a copy of the install line with a character after its kind made '#'
      text=${whole_lines[1]}
      at=$((8 + RANDOM % (${#text} - 9)))
      printf '%s\n' "${lines[@]:0:count-1}" "${text:0:at}#${text:at+1}" "${lines[count - 1]}" >skewadj.jnl ;;
    2) # 1 to 32 bytes of any value
      for ((at = RANDOM % 32; at >= 0; at--)); do
        printf -v octal '\\0%03o' $((RANDOM % 256))
        bytes+=$octal
      done
      printf '%b' "$bytes" >>skewadj.jnl ;;
  esac
}
: >states
for run in $(seq "$runs"); do
  fresh
  delay=$((1 + ((RANDOM << 15) | RANDOM) % length))
  rc=0
  timeout --foreground --preserve-status -s KILL "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))" "$SKEWADJ" >out 2>err || rc=$?
  what="run $run (kill at $delay us, exit $rc)"
  [ "$rc" -eq 0 ] || [ "$rc" -eq 137 ] || fail "$what: $(cat err)"
  if cmp -s skewadj.inf old.inf; then file=old
  elif cmp -s skewadj.inf new.inf; then file=new
  else fail "$what: the file is neither its old nor its new bytes: $(od -c skewadj.inf | head -3)"; continue
  fi
  if ! show=$("$SKEWADJ_SIM" show pc 2>&1); then fail "$what: the state does not load: $show"; continue; fi
  md5sum <pc | cut -c1-32 >>states
  log=$("$SKEWADJ_SIM" log pc)
  # What the PC has kept, against what its clocks say.
  stepped=no
  grep -q '^1A 03 .*[0-9]$' <<<"$log" && stepped=yes
  dos_set=no
  grep -q '^21 2D .*[0-9]$' <<<"$log" && dos_set=yes
  awk -v s="$stepped" -v d="$dos_set" '
    /^rtc-error/ { r = ($2 > 80) ? "yes" : (($2 == 0) ? "no" : "odd") }
    /^dos-error/ { o = ($2 > 80) ? "yes" : (($2 == 0) ? "no" : "odd") }
    END { exit !(r == s && o == d) }' <<<"$show" || fail "$what: the clocks are not as the log says: $show"
  [ "$rc" -ne 0 ] || cmp -s pc whole.state || fail "$what: a whole run left another state"
  if ls pc.new.* >/dev/null 2>&1; then
    left_behind=$((left_behind + 1))
    rm -f pc.new.*
  fi
  case "$stepped/$file/$rc" in
    no/old/*) before=$((before + 1)) ;;
    yes/old/*)
      window=$((window + 1))
      if [ "$dos_set" = yes ]; then window_dos=$((window_dos + 1)); fi
      ;;
    yes/new/137) after=$((after + 1)) ;;
    yes/new/0) finished=$((finished + 1)) ;;
    *) fail "$what: the file records a step the clocks did not take" ;;
  esac

  # The next run, not cut off.
  read -r rtc_before dos_before <<<"$(errors)"
  cp skewadj.inf killed.inf
  cp skewadj.jnl killed.jnl
  cp pc killed.state
  grep -q '^intent' <(tail -1 skewadj.jnl) && pending=yes || pending=no
  next=0
  "$SKEWADJ" >out 2>err || next=$?
  read -r rtc dos <<<"$(errors)"
  case $next in
    0)
      if near "$rtc" "$((${whole_rtc%.*} * 2))"; then doubled=$((doubled + 1)); fail "$what: the next run applied the correction again: rtc-error $rtc"
      elif near "$rtc" 0; then lost=$((lost + 1)); fail "$what: the correction was lost: rtc-error $rtc"
      elif near "$rtc" "$whole_rtc" && near "$dos" "$whole_dos"; then once=$((once + 1))
      else fail "$what: after the next run rtc-error $rtc dos-error $dos"
      fi
      [ "$(total)" = "$whole_total" ] || fail "$what: after the next run the total is $(total), not $whole_total"
      [ "$(tail -1 skewadj.jnl | cut -d' ' -f8-9)" = "$whole_line" ] ||
        fail "$what: the journal ends $(tail -1 skewadj.jnl | tr -d '\r')"
      if [ "$pending" = yes ]; then
        if grep -q 'by a run cut off is now recorded' err; then settled=$((settled + 1))
        elif grep -q '^undone' skewadj.jnl; then undone=$((undone + 1))
        else fail "$what: an intent left pending was not settled: $(tr -d '\r' <skewadj.jnl | tail -3)"
        fi
      fi
      ;;
    6)
      told=$((told + 1))
      grep -q 'may or may not have moved the clocks' err || fail "$what: exit 6 with $(cat err)"
      [ "$rtc $dos" = "$rtc_before $dos_before" ] && cmp -s killed.inf skewadj.inf ||
        fail "$what: the run that could not tell changed something"
      ;;
    *) fail "$what: the next run: exit $next $(cat err)" ;;
  esac

  # The same next run from the journal damaged: the clocks and the file as
  # from the journal undamaged, its whole lines carried into the new journal.
  kind=$((run % 3))
  damaged_runs[kind]=$((damaged_runs[kind] + 1))
  cp skewadj.inf next.inf
  cp skewadj.jnl next.jnl
  cp err next.err
  cp killed.state pc
  cp killed.inf skewadj.inf
  cp killed.jnl skewadj.jnl
  rm -f skewadj.bad
  damage "$kind"
  cp skewadj.jnl damaged.jnl
  rc=0
  "$SKEWADJ" >out 2>err || rc=$?
  what="$what, ${damages[kind]}"
  read -r rtc_damaged dos_damaged <<<"$(errors)"
  if [ "$rc" -eq 6 ]; then damaged_told=$((damaged_told + 1))
  elif near "$rtc_damaged" "$((${whole_rtc%.*} * 2))"; then damaged_doubled=$((damaged_doubled + 1))
  elif near "$rtc_damaged" 0; then damaged_lost=$((damaged_lost + 1))
  elif near "$rtc_damaged" "$whole_rtc"; then damaged_once=$((damaged_once + 1))
  fi
  [ "$rc" -eq "$next" ] && [ "$rtc_damaged $dos_damaged" = "$rtc $dos" ] && cmp -s next.inf skewadj.inf ||
    fail "$what: exit $rc, rtc-error $rtc_damaged dos-error $dos_damaged, not as from the undamaged journal: exit $next, rtc-error $rtc dos-error $dos"
  if [ "$rc" -eq 6 ]; then
    # A run that cannot tell changes nothing, its damaged journal included.
    cmp -s damaged.jnl skewadj.jnl && [ ! -e skewadj.bad ] || fail "$what: the run refused and changed the journal"
    cmp -s next.err err || fail "$what: said $(cat err)"
  elif [ -e skewadj.bad ]; then
    cmp -s damaged.jnl skewadj.bad || fail "$what: the damaged journal was not kept"
    { echo "Journal 'skewadj.jnl' is damaged: kept as 'skewadj.bad', a new one begun."; cat next.err; } | cmp -s - err ||
      fail "$what: said $(cat err)"
    # The new journal: every whole line the kill left, the intent among
    # them, then whole lines the random bytes make, then the next run's
    # lines, their totals going on.
    tail -n "+$(($(wc -l <killed.jnl) + 1))" next.jnl >added.jnl
    [ "$pending" = yes ] && damaged_carried[kind]=$((damaged_carried[kind] + 1))
    if [ "$kind" -eq 2 ]; then
      cmp -s killed.jnl <(head -c "$(stat -c %s killed.jnl)" skewadj.jnl) &&
        cmp -s added.jnl <(tail -c "$(stat -c %s added.jnl)" skewadj.jnl)
    else
      cmp -s next.jnl skewadj.jnl
    fi || fail "$what: the new journal: $(tr -d '\r' <skewadj.jnl | paste -sd'|'), not $(tr -d '\r' <next.jnl | paste -sd'|')"
  else
    # Bytes that make whole lines, read as lines of kinds to come and
    # passed over.
    [ "$kind" -eq 2 ] || fail "$what: not seen as damage"
    damaged_unseen=$((damaged_unseen + 1))
    cmp -s next.err err || fail "$what: said $(cat err)"
  fi
done

# Each save is whole: the template, the state after 03h, after 2Dh, or the run's last.
distinct=$(sort -u states | wc -l)
[ "$distinct" -le 4 ] || fail "$distinct different states after the kills"

echo "killed before the step: $before"
echo "killed after the step, before its record (clocks and file disagree): $window ($window_dos of them after the DOS time was set)"
echo "killed after the record: $after"
echo "not killed, the run had ended: $finished"
echo "states seen: $distinct; a new state file left by a kill in a save: $left_behind"
echo "the next run: the correction applied once $once, twice $doubled, lost $lost; told it cannot tell $told"
echo "intents the next run settled: step recorded $settled, step never made $undone"
for kind in 0 1 2; do
  echo "damaged by ${damages[kind]}: ${damaged_runs[kind]} journals, ${damaged_carried[kind]} of them with their intent carried into the new journal"
done
echo "random bytes taken as no damage (whole lines of kinds to come): $damaged_unseen"
echo "the next run from a damaged journal: the correction applied once $damaged_once, twice $damaged_doubled, lost $damaged_lost; told it cannot tell $damaged_told"
[ $((before + window + after)) -gt 0 ] || fail "no run was killed"

# SIGTERM, SIGINT and SIGHUP at random instants: held from the trial write to
# the step's synced record, they never cut the two apart, and leave no intent.
stopped=0 stopped_stepped=0
for run in $(seq "$((runs / 3))"); do
  fresh
  signal=$(((RANDOM % 3) == 0 ? 1 : ((RANDOM % 2) ? 15 : 2)))
  delay=$((1 + ((RANDOM << 15) | RANDOM) % length))
  rc=0
  timeout --foreground --preserve-status -s "$signal" "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))" "$SKEWADJ" >out 2>err || rc=$?
  what="signal $signal run $run (at $delay us, exit $rc)"
  [ "$rc" -eq 0 ] || [ "$rc" -eq $((128 + signal)) ] || fail "$what: $(cat err)"
  [ "$rc" -eq 0 ] || stopped=$((stopped + 1))
  stepped=no
  grep -q '^1A 03 .*[0-9]$' <<<"$("$SKEWADJ_SIM" log pc)" && stepped=yes
  if cmp -s skewadj.inf old.inf; then file=old; else file=new; fi
  [ "$stepped/$file" = yes/new ] || [ "$stepped/$file" = no/old ] || fail "$what: the RTC stepped $stepped, the file $file"
  [ "$stepped" = no ] || [ "$rc" -eq 0 ] || stopped_stepped=$((stopped_stepped + 1))
  tail -1 skewadj.jnl | grep -q '^intent' && fail "$what: an intent was left"
done
echo "stop signals: $stopped of $((runs / 3)) runs stopped, $stopped_stepped of them after a step and its record"

[ "$failures" -eq 0 ]
