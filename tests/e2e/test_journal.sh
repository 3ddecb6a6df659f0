#!/usr/bin/env bash
# The journal beside the information file: its bytes after each operation.
source "$(dirname "$0")/lib.sh"
export SKEWADJ_MACHINE=sim:$work/pc

run() {
  rc=0
  "$SKEWADJ" "$@" >out 2>err || rc=$?
  [ "$rc" -eq 0 ] || fail "skewadj $*: exit $rc $(cat err)"
  [ -s err ] && fail "skewadj $*: said $(cat err)"
  return 0
}

# Install, a hand correction, an automatic run, an hour, a reset, one more
# automatic run: a line each, the totals carried along, and an intent before
# each step but the hour's; every line with the boot, its uptime and time
# asleep at its reading, and no temperature (the simulated PC has no sensor).
"$SKEWADJ_SIM" new pc --at "1993-04-02 10:00:00.500"
run -i
"$SKEWADJ_SIM" advance pc 1d
run -15
"$SKEWADJ_SIM" advance pc 1d
run
run +h
run -r
"$SKEWADJ_SIM" advance pc 3d
run
record 'skewadj journal 2' \
  'install 1993-04-02 10:00:01.000 +0 0.000000000000 0.000000000000 0.000000 0 +0 sim-boot-1 502 0 -' \
  'intent 1993-04-03 10:00:02.000 -15 -0.0001736392471002 0.000000000000 -15.00000 0 +0 sim-boot-1 86401502 0 - manual' \
  'manual 1993-04-03 10:00:02.000 -15 -0.0001736352271149 0.000000000000 -15.00000 0 +0 sim-boot-1 86401502 0 -' \
  'intent 1993-04-04 09:59:50.000 -30 -0.0001736352271149 -0.002257257956451 -45.00000 0 +0 sim-boot-1 172804503 0 - auto' \
  'auto 1993-04-04 09:59:50.000 -30 -0.0001736352271149 -0.002257257956451 -45.00000 1 -30 sim-boot-1 172804503 0 -' \
  'hour 1993-04-04 09:59:23.000 +3600 - - - 1 -30 sim-boot-1 172807506 0 -' \
  'reset 1993-04-04 10:59:24.000 +0 -0.0001736352271149 0.000000000000 0.000000 1 -30 sim-boot-1 172808505 0 -' \
  'intent 1993-04-07 10:59:25.000 -45 -0.0001736352271149 -0.006424503409185 -45.00000 1 -30 sim-boot-1 432009505 0 - auto' \
  'auto 1993-04-07 10:59:25.000 -45 -0.0001736352271149 -0.006424503409185 -45.00000 2 -75 sim-boot-1 432009505 0 -' >want
cmp -s want skewadj.jnl || fail "journal: $(diff <(tr -d '\r' <want) <(tr -d '\r' <skewadj.jnl))"

# An hour step without a journal begins none; -f names the journal's path too.
"$SKEWADJ_SIM" new pc2 --at "1993-04-02 10:00:00.500"
SKEWADJ_MACHINE=sim:$work/pc2 run -f other +h
[ -e other.jnl ] && fail "an hour step began a journal"
mkdir -p dir.d
SKEWADJ_MACHINE=sim:$work/pc2 run -f dir.d/clock -i
SKEWADJ_MACHINE=sim:$work/pc2 run -f dir.d/CLOCK.INF -i
[ "$(ls dir.d)" = "$(printf '%s\n' CLOCK.INF CLOCK.JNL clock clock.jnl)" ] || fail "journals beside dir.d/clock and CLOCK.INF: $(ls dir.d)"

# A journal that is damaged, cannot be written, or is no file: one line about
# it, and the clocks and the record exactly as with no journal at all. The
# journal is read as its bytes stand: a NUL, which text mode would drop, is
# damage. A damaged journal is kept aside as it was, and the new one begins
# with every line of it still whole, in order, its version line aside: a
# line of a kind to come too, and the first line when it is of a known kind.
# A damaged journal kept aside before is replaced.
owed() { record '     0.6250000000000' '      0.000000000000' '            0.000000' '04/02/1993, 09:59:57' '04/01/1993, 10:00:00'; }
first='install 1993-04-01 10:00:00.000 +0 0.000000000000 0.000000000000 0.000000 0 +0'
hand='manual 1993-04-01 12:00:00.000 -2 0.6250000000000 0.000000000000 -2.000000 0 +0'
to_come='a-kind-to-come 1993-04-01 11:30:00.000 and more'
intent_line='intent 1993-04-02 10:00:01.000 +3 0.6250000000000 -0.5000000000000 3.000000 0 +0 sim-boot-1 502 0 - auto'
auto_line='auto 1993-04-02 10:00:01.000 +3 0.6250000000000 -0.5000000000000 3.000000 1 +3 sim-boot-1 502 0 -'
mkdir -p none
(cd none && "$SKEWADJ_SIM" new pc --at "1993-04-02 10:00:00.500" && owed >skewadj.inf &&
  SKEWADJ_MACHINE=sim:pc "$SKEWADJ" && "$SKEWADJ_SIM" show pc >show) || fail "no journal: the run failed"
record 'skewadj journal 2' "$intent_line" "$auto_line" | cmp -s - none/skewadj.jnl || fail "missing journal: $(cat none/skewadj.jnl)"
damaged="Journal 'skewadj.jnl' is damaged: kept as 'skewadj.bad', a new one begun."
unwritable="Journal 'skewadj.jnl' cannot be written: the run goes on without it."
unbegun="Journal 'skewadj.jnl' cannot be begun: the run goes on without it."
# case | what the journal is | message | the lines kept (damaged) or what is done after
cases=(
  "garbage in the middle|record 'skewadj journal 1' '$first' 'auto is not a line' '$hand'|$damaged|first hand"
  "bytes in the middle|record 'skewadj journal 1' '$first'; printf '\\377\\000\\223q\\r\\n'; record '$hand'|$damaged|first hand"
  "version to come|record 'skewadj journal 3' '$first'|$damaged|first"
  "the first line damaged|printf 'skewadj jo\\000rnal 1\\r\\n'; record '$first' '$hand'|$damaged|first hand"
  "no version|record '$first' '$hand'|$damaged|first hand"
  "torn last line|record 'skewadj journal 1' '$first' '$hand'; printf 'auto 1993-04-02'|$damaged|first hand"
  "a NUL mid-line|record 'skewadj journal 1' '$first'; printf '%s\\000\\r\\n' '${hand:0:20}'; record '$hand'|$damaged|first hand"
  "a Ctrl-Z at the end|record 'skewadj journal 1' '$first' '$hand'; printf '\\032'|$damaged|first hand"
  "a kind to come kept|record 'skewadj journal 1' '$first' '$to_come' '$hand'; printf '\\000'|$damaged|first to_come hand"
  "torn at a field's end|record 'skewadj journal 1'; printf '${first% +0} +1'|$damaged|"
  "a field too many|record 'skewadj journal 1' '$first +0' '$hand'|$damaged|hand"
  "a day past the month|record 'skewadj journal 1' '$hand' '${first/04-01/04-31}'|$damaged|hand"
  "a line too long|record 'skewadj journal 1' \"$first $(printf '%0300d' 0)\"|$damaged|"
  "every line damaged|printf 'skewadj journal\\000\\r\\n'; record '${first/+0 0/+0 x}' \"$hand $hand\"; printf '%s' '$first'|$damaged|"
  "read-only|record 'skewadj journal 1' '$first'|$unwritable|chmod 444 skewadj.jnl"
  "a directory||$unbegun|mkdir skewadj.jnl"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name make message kept <<<"$row"
  dir="case.${name// /_}"
  mkdir -p "$dir"
  (
    cd "$dir" || exit 1
    "$SKEWADJ_SIM" new pc --at "1993-04-02 10:00:00.500"
    owed >skewadj.inf
    [ -z "$make" ] || eval "$make" >skewadj.jnl
    if [ "$message" = "$damaged" ]; then
      printf 'an older damaged journal\r\n' >skewadj.bad
    else
      eval "${kept:-}"
    fi
    if [ -f skewadj.jnl ]; then cp -p skewadj.jnl before.jnl; fi
    rc=0
    SKEWADJ_MACHINE=sim:pc "$SKEWADJ" >out 2>err || rc=$?
    [ "$rc" -eq 0 ] || echo "FAIL: $name: exit $rc"
    printf '%s\n' "$message" | cmp -s - err || echo "FAIL: $name: said $(cat err)"
    cmp -s ../none/skewadj.inf skewadj.inf || echo "FAIL: $name: the record differs"
    "$SKEWADJ_SIM" show pc | cmp -s ../none/show - || echo "FAIL: $name: the clocks differ"
    if [ "$message" = "$damaged" ]; then
      cmp -s before.jnl skewadj.bad || echo "FAIL: $name: the damaged journal was not kept"
      lines=()
      for line in $kept; do lines+=("${!line}"); done
      record 'skewadj journal 2' ${lines[@]+"${lines[@]}"} "$intent_line" "$auto_line" | cmp -s - skewadj.jnl ||
        echo "FAIL: $name: new journal $(tr -d '\r' <skewadj.jnl | paste -sd'|')"
      [ ! -e skewadj.jnt ] || echo "FAIL: $name: a .jnt file was left"
    fi
  ) | grep . && failures=$((failures + 1))
done

# A journal begun in version 1 (by the DOS build, or before the power
# history) is written again under version 2's line at the run's first write,
# its lines byte for byte and nothing said; a version-1 intent among them is
# pending as it was (here a hand correction's whose step never reached the
# clock) and settled. A run that writes nothing leaves it as it is.
(
  mkdir -p "$work/version_1"
  cd "$work/version_1" || exit 1
  "$SKEWADJ_SIM" new pc --at "1993-04-02 10:00:00.500"
  owed >skewadj.inf
  old_intent='intent 1993-04-01 12:00:00.000 -2 0.6250000000000 0.000000000000 -2.000000 0 +0 - - manual'
  record 'skewadj journal 1' "$first" "$hand" "$old_intent" >skewadj.jnl
  cp skewadj.jnl before.jnl
  "$SKEWADJ" -x 2>/dev/null
  cmp -s before.jnl skewadj.jnl || echo "FAIL: version 1: a refused run changed it"
  rc=0
  SKEWADJ_MACHINE=sim:pc "$SKEWADJ" -r >out 2>err || rc=$?
  [ "$rc" -eq 0 ] && [ ! -s err ] || echo "FAIL: version 1: exit $rc $(cat err)"
  { record 'skewadj journal 2'; tail -n +2 before.jnl; } | cmp -s - <(head -n 4 skewadj.jnl) ||
    echo "FAIL: version 1: $(tr -d '\r' <skewadj.jnl | paste -sd'|')"
  [ "$(tail -1 skewadj.jnl | cut -d' ' -f1,10-14 | tr -d '\r')" = "reset sim-boot-1 502 0 -" ] ||
    echo "FAIL: version 1: the reset's line $(tail -1 skewadj.jnl)"
  [ "$(ls)" = "$(printf '%s\n' before.jnl err out pc skewadj.inf skewadj.jnl)" ] || echo "FAIL: version 1: files $(ls | paste -sd' ')"
) | grep . && failures=$((failures + 1))

# A run that refuses, or fails before it writes, changes no file, a damaged
# journal included: it is neither kept aside nor begun again.
# case | the command line | its exit code | what is done before
refusals=(
  "an unknown option|-x|1|"
  "seconds out of range|99999|1|"
  "the RTC unreadable||4|\"\$SKEWADJ_SIM\" set pc --fail rtc-read"
  "an hour step, the RTC refused|+h|4|\"\$SKEWADJ_SIM\" set pc --fail rtc-read"
)
for row in "${refusals[@]}"; do
  IFS='|' read -r name args code then <<<"$row"
  dir="refusal.${name// /_}"
  mkdir -p "$dir"
  (
    cd "$dir" || exit 1
    "$SKEWADJ_SIM" new pc --at "1993-04-02 10:00:00.500"
    owed >skewadj.inf
    { record 'skewadj journal 1' "$first" "$hand"; printf 'auto 1993-04-02'; } >skewadj.jnl
    eval "$then"
    cp skewadj.inf before.inf
    cp skewadj.jnl before.jnl
    rc=0
    # shellcheck disable=SC2086
    SKEWADJ_MACHINE=sim:pc "$SKEWADJ" $args >out 2>err || rc=$?
    [ "$rc" -eq "$code" ] || echo "FAIL: $name: exit $rc $(cat err)"
    grep -q "Journal" err && echo "FAIL: $name: said $(cat err)"
    cmp -s before.inf skewadj.inf && cmp -s before.jnl skewadj.jnl && [ "$(ls)" = "$(printf '%s\n' before.inf before.jnl err out pc skewadj.inf skewadj.jnl)" ] ||
      echo "FAIL: $name: a file changed: $(ls | paste -sd' ')"
  ) | grep . && failures=$((failures + 1))
done

# Past the bound the automatic lines fold: install, reset, manual and hour
# lines stay, each stretch of automatic lines becomes one fold line with the
# sum of its steps, and the totals go on. The journal made is version 1's:
# written again in version 2 first, its fold lines know no power history.
mkdir -p fold
cd fold
export SKEWADJ_MACHINE=sim:$work/fold/pc
"$SKEWADJ_SIM" new pc --at "1993-04-02 10:00:00.500"
owed >skewadj.inf
{
  record 'skewadj journal 1' "$first"
  for n in $(seq 1 200); do record "auto 1993-04-01 10:00:00.000 +1 0.6250000000000 0.000000000000 $n.000000 $n +$n"; done
  record 'manual 1993-04-01 11:00:00.000 -25 0.6250000000000 0.000000000000 175.0000 200 +200'
  record 'hour 1993-04-01 11:30:00.000 -3600 - - - 200 +200'
  record 'a-kind-to-come 1993-04-01 11:30:00.000 and more'
  for n in $(seq 201 500); do record "auto 1993-04-01 12:00:00.000 -1 0.6250000000000 0.000000000000 $n.000000 $n $(printf '%+d' $((400 - n)))"; done
} >skewadj.jnl
[ "$(stat -c %s skewadj.jnl)" -gt 32768 ] || fail "fold: the journal made is within the bound"
cp skewadj.jnl made.jnl
rc=0
"$SKEWADJ" >out 2>err || rc=$?
[ "$rc" -eq 0 ] && [ ! -s err ] || fail "fold: exit $rc $(cat err)"
record 'skewadj journal 2' "$first" \
  'fold 1993-04-01 10:00:00.000 +200 0.6250000000000 0.000000000000 200.0000 200 +200 - - - -' \
  'manual 1993-04-01 11:00:00.000 -25 0.6250000000000 0.000000000000 175.0000 200 +200' \
  'hour 1993-04-01 11:30:00.000 -3600 - - - 200 +200' \
  'a-kind-to-come 1993-04-01 11:30:00.000 and more' \
  'fold 1993-04-01 12:00:00.000 -300 0.6250000000000 0.000000000000 500.0000 500 -100 - - - -' \
  "${intent_line/ 0 +0 / 500 -100 }" \
  'auto 1993-04-02 10:00:01.000 +3 0.6250000000000 -0.5000000000000 3.000000 501 -97 sim-boot-1 502 0 -' | cmp -s - skewadj.jnl ||
  fail "fold: $(diff <(tr -d '\r' <skewadj.jnl) - <<<'')"
cmp -s ../none/skewadj.inf skewadj.inf || fail "fold: the record differs"
[ ! -e skewadj.jnt ] || fail "fold: the fold file was left"
# The same journal damaged, a NUL in a line and a torn last line: begun again
# with its whole lines past the bound, it folds as the undamaged one did.
(
  mkdir -p "$work/fold_damaged"
  cd "$work/fold_damaged" || exit 1
  "$SKEWADJ_SIM" new pc --at "1993-04-02 10:00:00.500"
  owed >skewadj.inf
  { head -n 5 ../fold/made.jnl; printf 'auto \000\r\n'; tail -n +6 ../fold/made.jnl; printf 'auto 1993-04-0'; } >skewadj.jnl
  cp skewadj.jnl before.jnl
  rc=0
  SKEWADJ_MACHINE=sim:pc "$SKEWADJ" >out 2>err || rc=$?
  [ "$rc" -eq 0 ] && printf '%s\n' "$damaged" | cmp -s - err || echo "FAIL: fold, damaged: exit $rc $(cat err)"
  cmp -s before.jnl skewadj.bad || echo "FAIL: fold, damaged: the damaged journal was not kept"
  cmp -s ../fold/skewadj.jnl skewadj.jnl || echo "FAIL: fold, damaged: $(diff <(tr -d '\r' <../fold/skewadj.jnl) <(tr -d '\r' <skewadj.jnl))"
  [ ! -e skewadj.jnt ] || echo "FAIL: fold, damaged: the fold file was left"
) | grep . && failures=$((failures + 1))
# A fold cut off on DOS after the old journal was removed: the fold file is
# taken as the journal.
mv skewadj.jnl skewadj.jnt
owed >skewadj.inf
"$SKEWADJ" -r 2>err || fail "fold file taken: $(cat err)"
[ ! -e skewadj.jnt ] && [ "$(tail -1 skewadj.jnl | cut -d' ' -f1)" = reset ] && [ "$(wc -l <skewadj.jnl)" -eq 10 ] ||
  fail "fold file taken: $(ls) $(tail -2 skewadj.jnl)"
cd "$work"

# Runs cut off with an intent pending, made by taking the last line from the
# journal of a whole run and the file back to its bytes before it: the next
# run settles the intent, or, where it cannot tell, changes nothing.
# A day at 0.001 s a second: a step of +86 s.
daily() { record '   0.001000000000000' '      0.000000000000' '            0.000000' '04/01/1993, 10:00:01' '04/01/1993, 10:00:01'; }
errors() { "$SKEWADJ_SIM" show pc | sed -n 's/^\(rtc\|dos\)-error //p' | paste -sd' '; }
settled="The step of +86 s by a run cut off is now recorded."
unknown="A run cut off may or may not have moved the clocks by +86 s: run skewadj -r, then correct the clock by hand if it is off."
cut_off() { # DIR ARGS: a whole run in DIR, then its record and last line taken back
  mkdir -p "$1"
  cd "$1" || exit 1
  shift
  "$SKEWADJ_SIM" new pc --at "1993-04-02 10:00:00.500"
  cp pc template
  daily >skewadj.inf
  "$SKEWADJ" "$@" 2>whole.err || fail "$PWD: the whole run"
  daily >skewadj.inf
  head -n -1 skewadj.jnl >cut && mv cut skewadj.jnl
}
export SKEWADJ_MACHINE=sim:pc
# After the step: recorded now, the RTC stepped once; the system clock is set
# from the RTC, as if the run had been cut off before its own setting.
(
  cut_off "$work/after_step"
  "$SKEWADJ_SIM" set pc --dos "1993-04-02 10:00:00"
  rc=0
  "$SKEWADJ" >out 2>err || rc=$?
  [ "$rc" -eq 0 ] && printf '%s\n' "$settled" | cmp -s - err || echo "FAIL: after the step: exit $rc $(cat err)"
  [ "$(sed -n 3p skewadj.inf | tr -d ' \r')" = 86.00000 ] || echo "FAIL: after the step: total $(sed -n 3p skewadj.inf)"
  read -r rtc dos <<<"$(errors)"
  [ "$rtc" = +85.999 ] && [ "$dos" = +86.497 ] || echo "FAIL: after the step: rtc-error $rtc dos-error $dos"
  tr -d '\r' <skewadj.jnl | cut -d' ' -f1,4,8,9 | tail -3 | paste -sd, |
    grep -qx 'intent +86 0 +0,auto +86 1 +86,auto +0 1 +86' || echo "FAIL: after the step: $(tr -d '\r' <skewadj.jnl)"
) | grep . && failures=$((failures + 1))
# A hand correction cut off after its step is recorded as the run would have
# recorded it: the total and the clocks end as after the whole correction and
# an automatic run (the factor differs in its last digits, from the reading
# before the step). -25 s in a day is beyond 200 ppm: a setting, whose new
# period begins at the reading before the step moved by the step.
for row in "manual|-15|04/01/1993, 10:00:01" "setting|-25|04/02/1993, 09:59:36"; do
  IFS='|' read -r kind seconds base <<<"$row"
  (
    cut_off "$work/${kind}_whole" "$seconds"
    cp template pc
    daily >skewadj.inf
    "$SKEWADJ" "$seconds" 2>/dev/null && "$SKEWADJ" || echo "FAIL: $kind: the whole runs"
    cut_off "$work/${kind}_step" "$seconds"
    rc=0
    "$SKEWADJ" >out 2>err || rc=$?
    [ "$rc" -eq 0 ] && printf 'The step of %s s by a run cut off is now recorded.\n' "$seconds" | cmp -s - err ||
      echo "FAIL: $kind: exit $rc $(cat err)"
    [ "$(sed -n 3p skewadj.inf)" = "$(sed -n 3p ../"${kind}_whole"/skewadj.inf)" ] &&
      [ "$(sed -n 5p skewadj.inf | tr -d '\r')" = "$base" ] ||
      echo "FAIL: $kind: $(tr -d '\r' <skewadj.inf | paste -sd'|')"
    [ "$kind" = manual ] || daily | head -1 | cmp -s - <(head -1 skewadj.inf) || echo "FAIL: $kind: the factor changed"
    read -r rtc _ <<<"$(errors)"
    read -r whole _ <<<"$(cd ../"${kind}_whole" && errors)"
    [ "$rtc" = "$whole" ] || echo "FAIL: $kind: rtc-error $rtc, not $whole"
    tr -d '\r' <skewadj.jnl | grep -A1 '^intent 1993-04-02 10:00:01' | tail -2 | cut -d' ' -f1,4,14 | paste -sd, |
      grep -qx "intent $seconds $kind,$kind $seconds" || echo "FAIL: $kind: $(tr -d '\r' <skewadj.jnl)"
  ) | grep . && failures=$((failures + 1))
done
# A setting forward cut off after its record, before its line: the new
# period the file begins, later than the intent, is the setting's own, no
# reset lost, and the step is recorded.
(
  mkdir -p "$work/setting_recorded"
  cd "$work/setting_recorded" || exit 1
  "$SKEWADJ_SIM" new pc --at "1993-04-02 10:00:00.500"
  daily >skewadj.inf
  "$SKEWADJ" 25 2>/dev/null || echo "FAIL: setting recorded: the whole run"
  head -n -1 skewadj.jnl >cut && mv cut skewadj.jnl
  rc=0
  "$SKEWADJ" >out 2>err || rc=$?
  [ "$rc" -eq 0 ] && grep -qx 'The step of +25 s by a run cut off is now recorded.' err ||
    echo "FAIL: setting recorded: exit $rc $(cat err)"
  [ "$(sed -n 5p skewadj.inf | tr -d '\r')" = "04/02/1993, 10:00:26" ] || echo "FAIL: setting recorded: $(tr -d '\r' <skewadj.inf | paste -sd'|')"
) | grep . && failures=$((failures + 1))
# Before the step: undone, and the run makes the step itself.
(
  cut_off "$work/before_step"
  cp template pc
  rc=0
  "$SKEWADJ" >out 2>err || rc=$?
  [ "$rc" -eq 0 ] && [ ! -s err ] || echo "FAIL: before the step: exit $rc $(cat err)"
  [ "$(sed -n 3p skewadj.inf | tr -d ' \r')" = 86.00000 ] || echo "FAIL: before the step: total $(sed -n 3p skewadj.inf)"
  read -r rtc _ <<<"$(errors)"
  [ "$rtc" = +85.999 ] || echo "FAIL: before the step: rtc-error $rtc"
  tr -d '\r' <skewadj.jnl | cut -d' ' -f1,4,8,9 | tail -4 | paste -sd, |
    grep -qx 'intent +86 0 +0,undone +86 0 +0,intent +86 0 +0,auto +86 1 +86' || echo "FAIL: before the step: $(tr -d '\r' <skewadj.jnl)"
) | grep . && failures=$((failures + 1))
# Another boot, or an intent without one (a version-1 line as DOS writes it): exit 6, nothing changed, for
# a correction of either kind, until a reset settles it.
for how in reboot no-boot moved; do
  (
    cut_off "$work/$how"
    case $how in
      reboot) "$SKEWADJ_SIM" reboot pc ;;
      no-boot) sed -i '$s/ sim-boot-1 [0-9]* 0 - auto\r$/ - - auto\r/' skewadj.jnl ;;
      moved) "$SKEWADJ_SIM" set pc --rtc "1993-04-02 10:00:30" ;;
    esac
    cp skewadj.jnl before.jnl
    before=$(errors)
    for args in "" "-25"; do
      rc=0
      "$SKEWADJ" $args >out 2>err || rc=$?
      [ "$rc" -eq 6 ] && printf '%s\n' "$unknown" | cmp -s - err || echo "FAIL: $how $args: exit $rc $(cat err)"
      daily | cmp -s - skewadj.inf && cmp -s before.jnl skewadj.jnl && [ "$(errors)" = "$before" ] ||
        echo "FAIL: $how $args: something changed"
    done
    "$SKEWADJ" -r && "$SKEWADJ" || echo "FAIL: $how: -r and a run after it"
  ) | grep . && failures=$((failures + 1))
done

# The same runs cut off, their journal then damaged: the new journal holds
# every whole line, the intent among them, which is settled there, so that
# the run ends exactly as from the journal undamaged, and the damaged one is
# kept aside. A torn line after the intent may have been its completion; the
# RTC's movement decides.
auto_line='auto 1993-04-02 10:00:01.000 +86 0.001000000000000 0.4000000000000 86.00000 1 +86 sim-boot-1 502 0 -'
# case | the PC: stepped (as the whole run left it) or not (as before it) | the damage | whole lines it adds
rows=(
  "torn completion|stepped|printf '%s' '${auto_line% sim-boot-1*}' >>skewadj.jnl|"
  "torn undone|not|printf 'undone 1993-04-02 10:00:01.000 +86 0.001' >>skewadj.jnl|"
  "bad line before|stepped|sed -i '1a auto 1993-04-01 10:00:01.000 +0 not a line\r' skewadj.jnl|"
  "bytes after|not|printf '\\223q \\001\\377\\nx\\r\\n  \\200' >>skewadj.jnl|record \$'\\223q \\001\\377' x"
  "a Ctrl-Z after|stepped|printf '\\032' >>skewadj.jnl|"
)
for row in "${rows[@]}"; do
  IFS='|' read -r name pc damage adds <<<"$row"
  (
    for how in intact damaged; do
      cut_off "$work/${name// /_}.$how"
      if [ "$pc" = not ]; then cp template pc; fi
      if [ "$how" = damaged ]; then
        cp skewadj.jnl whole.jnl
        eval "$damage"
        cp skewadj.jnl before.jnl
      fi
      rc=0
      "$SKEWADJ" >out 2>err || rc=$?
      echo "$rc" >rc
      errors >clocks
      cd ..
    done
    intact=${name// /_}.intact
    cd "${name// /_}.damaged"
    [ "$(cat rc)" = 0 ] && { echo "$damaged"; cat "../$intact/err"; } | cmp -s - err || echo "FAIL: $name: exit $(cat rc) $(cat err)"
    cmp -s "../$intact/skewadj.inf" skewadj.inf && cmp -s "../$intact/clocks" clocks ||
      echo "FAIL: $name: the record or the clocks differ from the undamaged run's: $(cat clocks), not $(cat "../$intact/clocks")"
    cmp -s before.jnl skewadj.bad || echo "FAIL: $name: the damaged journal was not kept"
    { cat whole.jnl; eval "$adds"; tail -n "+$(($(wc -l <whole.jnl) + 1))" "../$intact/skewadj.jnl"; } | cmp -s - skewadj.jnl ||
      echo "FAIL: $name: the new journal: $(diff <(tr -d '\r' <"../$intact/skewadj.jnl") <(tr -d '\r' <skewadj.jnl))"
  ) | grep . && failures=$((failures + 1))
done
# A Ctrl-Z, which ends a file in text mode, is a byte as any other: a line
# that begins with one is of a kind not known, and the line after it, which
# completes the intent, is read.
(
  mkdir -p "$work/ctrl_z"
  cd "$work/ctrl_z" || exit 1
  "$SKEWADJ_SIM" new pc --at "1993-04-02 10:00:00.500"
  daily >skewadj.inf
  "$SKEWADJ" || echo "FAIL: a Ctrl-Z: the whole run"
  tail -1 skewadj.jnl >completion
  head -n -1 skewadj.jnl >cut && mv cut skewadj.jnl
  { printf '\032 a note\r\n'; cat completion; } >>skewadj.jnl
  rc=0
  "$SKEWADJ" >out 2>err || rc=$?
  [ "$rc" -eq 0 ] && [ ! -s err ] && [ ! -e skewadj.bad ] || echo "FAIL: a Ctrl-Z: exit $rc $(cat err)"
  read -r rtc _ <<<"$(errors)"
  [ "$rtc" = +85.999 ] && [ "$(sed -n 3p skewadj.inf | tr -d ' \r')" = 86.00000 ] || echo "FAIL: a Ctrl-Z: $(errors)"
) | grep . && failures=$((failures + 1))
# An intent torn itself was never synced, so its step was never made: the
# run is as with no intent. A damaged journal whose run cannot tell: exit 6
# and nothing changed, the intent carried over for the runs after it, until
# a reset settles it. An install or a reset whose line was lost since the
# intent: exit 6, the record of the step never written over the new period.
(
  cut_off "$work/torn_intent"
  cp template pc
  truncate -s -5 skewadj.jnl
  rc=0
  "$SKEWADJ" >out 2>err || rc=$?
  [ "$rc" -eq 0 ] && printf '%s\n' "$damaged" | cmp -s - err || echo "FAIL: torn intent: exit $rc $(cat err)"
  read -r rtc _ <<<"$(errors)"
  [ "$rtc" = +85.999 ] && [ "$(sed -n 3p skewadj.inf | tr -d ' \r')" = 86.00000 ] ||
    echo "FAIL: torn intent: $(errors) $(sed -n 3p skewadj.inf)"
  cut_off "$work/damaged_reboot"
  "$SKEWADJ_SIM" reboot pc
  printf 'auto 1993-04-02 10:0' >>skewadj.jnl
  before=$(errors)
  cp skewadj.jnl before.jnl
  for turn in first second; do
    rc=0
    "$SKEWADJ" >out 2>err || rc=$?
    [ "$rc" -eq 6 ] && printf '%s\n' "$unknown" | cmp -s - err || echo "FAIL: reboot, $turn run: exit $rc $(cat err)"
    daily | cmp -s - skewadj.inf && [ "$(errors)" = "$before" ] || echo "FAIL: reboot, $turn run: something changed"
    cmp -s before.jnl skewadj.jnl && [ ! -e skewadj.bad ] || echo "FAIL: reboot, $turn run: the journal changed"
  done
  "$SKEWADJ" -r 2>err && printf '%s\n' "$damaged" | cmp -s - err || echo "FAIL: reboot: -r: $(cat err)"
  cmp -s before.jnl skewadj.bad && { head -n -1 before.jnl; tail -1 skewadj.jnl; } | cmp -s - skewadj.jnl ||
    echo "FAIL: reboot: -r: the journal $(tr -d '\r' <skewadj.jnl | paste -sd'|')"
  "$SKEWADJ" 2>err && [ ! -s err ] || echo "FAIL: reboot: a run after -r"
  cut_off "$work/lost_reset"
  "$SKEWADJ" -r
  truncate -s -9 skewadj.jnl
  cp skewadj.inf reset.inf
  cp skewadj.jnl before.jnl
  before=$(errors)
  rc=0
  "$SKEWADJ" >out 2>err || rc=$?
  [ "$rc" -eq 6 ] && printf '%s\n' "$unknown" | cmp -s - err || echo "FAIL: lost reset: exit $rc $(cat err)"
  cmp -s reset.inf skewadj.inf && cmp -s before.jnl skewadj.jnl && [ ! -e skewadj.bad ] && [ "$(errors)" = "$before" ] ||
    echo "FAIL: lost reset: something changed"
) | grep . && failures=$((failures + 1))
# A damaged journal that cannot be kept aside: the run goes on without it,
# though its intent is settled all the same.
(
  cut_off "$work/not_aside"
  printf 'auto 1993-04-02 10:0' >>skewadj.jnl
  cp skewadj.jnl before.jnl
  mkdir skewadj.bad
  rc=0
  "$SKEWADJ" >out 2>err || rc=$?
  printf '%s\n' "Journal 'skewadj.jnl' is damaged and cannot be kept aside: the run goes on without it." "$settled" |
    cmp -s - err && [ "$rc" -eq 0 ] || echo "FAIL: not kept aside: exit $rc $(cat err)"
  [ "$(sed -n 3p skewadj.inf | tr -d ' \r')" = 86.00000 ] && [ "$(errors)" = "$(cd ../after_step && errors)" ] ||
    echo "FAIL: not kept aside: $(errors) $(sed -n 3p skewadj.inf)"
  cmp -s before.jnl skewadj.jnl || echo "FAIL: not kept aside: the journal changed"
) | grep . && failures=$((failures + 1))
cd "$work"

[ "$failures" -eq 0 ]
