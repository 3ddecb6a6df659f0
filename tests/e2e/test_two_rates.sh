#!/usr/bin/env bash
# Two rates adopted, a rate line of the journal carrying the difference of the
# correction rates while off and while running and the usual share of time
# off: each automatic run corrects the time since the last adjustment as
# factor x elapsed + difference x (off - share x elapsed), a correction by
# hand learns the factor apart from what the two rates owed beyond it, -r
# ends the adoption, and a journal that cannot tell falls back to the file's
# factor in one line. With one rate every run is what it always was, byte for
# byte.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/power_journal.sh"
STATUS=${SKEWADJ_STATUS:-$(dirname "$SKEWADJ_SIM")/skewadj-status}
export SKEWADJ_MACHINE=sim:pc

# The file's factor, the average correction for the usual share off; the
# difference of the rates; the share. The correction while running is then
# -2 ppm and while off +18 ppm: the RTC gains 2 ppm running and loses 18 off,
# as the simulated PC's does.
F=1.000000000000e-05
D=2e-05
S=0.6
factor_line=$(printf '%20s' $F)

epoch() { date -u -d "$1" +%s; }
inf_number() { tr -d '\r ' <skewadj.inf | sed -n "${1}p"; }
inf_epoch() {
  local moment
  moment=$(tr -d '\r' <skewadj.inf | sed -n "${1}p")
  epoch "${moment:6:4}-${moment:0:2}-${moment:3:2} ${moment:12}"
}
last_line() { tr -d '\r' <skewadj.jnl | tail -1; }

# A fixture at 08:00:00 on Monday 4 January 2027, the PC booted at 07:00:00:
# the file's period and last adjustment begin there, the journal's lines
# (each in version 2's form, the power fields after the totals) end there.
at8='2027-01-04 08:00:00.000'
power8='sim-boot-1 3600000 0 -'
rate_two="rate $at8 +0 $F 0.000000000000 0.000000 0 +0 $power8 $D $S"
rate_one="rate $at8 +0 $F 0.000000000000 0.000000 0 +0 $power8 - -"
fixture() {  # journal lines after the version line...
  "$SKEWADJ_SIM" new pc --at "2027-01-04 07:00:00.000" --drift 2 --off-drift -18
  "$SKEWADJ_SIM" advance pc 1h
  record "$factor_line" '      0.000000000000' '            0.000000' '01/04/2027, 08:00:00' \
    '01/04/2027, 08:00:00' >skewadj.inf
  record 'skewadj journal 2' "$@" >skewadj.jnl
}

# Time off: the PC switched off for the duration, then on again, skewadj run
# 30 s after. No shutdown line tells when it went off: the run takes it as
# off but for half the timer's hour after its last run.
power_off() {  # duration
  "$SKEWADJ_SIM" off pc
  "$SKEWADJ_SIM" advance pc "$1"
  "$SKEWADJ_SIM" on pc
  "$SKEWADJ_SIM" advance pc 30s
}
# Asleep for the duration, the same boot: the time asleep is known.
asleep() {  # duration
  "$SKEWADJ_SIM" sleep pc
  "$SKEWADJ_SIM" advance pc "$1"
  "$SKEWADJ_SIM" wake pc
  "$SKEWADJ_SIM" advance pc 30s
}
rtc_error() { "$SKEWADJ_SIM" show pc | sed -n 's/^rtc-error //p'; }
# The RTC's true error is what the residue still owes: to 0.1 s, as the half
# hour the run takes as running after the night's last run, which the PC here
# spent off, costs 36 ms at the 20 ppm between the rates.
owes_residue() {  # label
  awk -v error="$(rtc_error)" -v residue="$(inf_number 2)" 'BEGIN { left = error + residue; exit !(left < 0.1 && left > -0.1) }' ||
    fail "$1: the RTC is $(rtc_error) s off, the residue $(inf_number 2) s"
}

# An automatic run, whose step and residue must be the owed sum's with
# difference (0: one rate) and off seconds off since the last adjustment:
# the residue to the millisecond.
auto_run() {  # label difference off [expected stderr]
  local label=$1 difference=$2 off=$3 said=${4:-}
  local residue last
  residue=$(inf_number 2)
  last=$(inf_epoch 4)
  rc=0
  "$SKEWADJ" >out 2>err || rc=$?
  [ "$rc" -eq 0 ] || fail "$label: exit $rc $(cat err)"
  printf '%s' "${said:+$said$'\n'}" | cmp -s - err || fail "$label: said $(cat err)"
  local kind date time step
  read -r kind date time step _ <<<"$(last_line)"
  local verdict
  verdict=$(awk -v f=$F -v d="$difference" -v s=$S -v e=$(($(epoch "$date ${time%.*}") - last)) -v off="$off" \
    -v r0="$residue" -v step="$step" -v r1="$(inf_number 2)" -v kind="$kind" 'BEGIN {
      owed = r0 + f * e + d * (off - s * e)
      want = int(owed + (owed < 0 ? -0.5 : 0.5))
      left = owed - want - r1
      if (kind != "auto" || step + 0 != want || left > 0.0005 || left < -0.0005)
        printf "%s step %s, owed %.4f s: step %+d, residue %.4f", kind, step, owed, want, owed - want
    }')
  [ -z "$verdict" ] || fail "$label: $verdict (residue $(inf_number 2))"
}

# skewadj-status's due step and residue, told just before a run, are what
# that run steps and leaves: the residue to the millisecond, as the run reads
# the RTC a tick or so later.
json_value() { sed -n "s/^  \"$2\": \"\{0,1\}\([^\",]*\)\"\{0,1\},\{0,1\}$/\1/p" "$1"; }
due_told() { "$STATUS" --json >due.json || fail "skewadj-status --json: exit $?"; }
due_kept() {  # label
  local due told step
  due=$(json_value due.json correction_due_seconds)
  told=$(json_value due.json residue_after_seconds)
  step=$(last_line | cut -d' ' -f4)
  awk -v due="$due" -v told="$told" -v step="$step" -v left="$(inf_number 2)" \
    'BEGIN { exit !(due != "" && due == step + 0 && told - left < 0.001 && told - left > -0.001) }' ||
    fail "$1: skewadj-status told a step of $due s leaving $told s; the run stepped $step s leaving $(inf_number 2) s"
}

# --- two rates across a day, a night off and a weekend ------------------------
mkdir held && cd held
fixture "$rate_two"
"$SKEWADJ_SIM" advance pc 10h
auto_run "the first day" $D 0
"$SKEWADJ_SIM" advance pc 1h
auto_run "an hour later" $D 0
power_off 13h
due_told
auto_run "after a night off" $D 45000
due_kept "after a night off"
owes_residue "after a night off"
"$SKEWADJ_SIM" advance pc 10h
auto_run "the day after" $D 0
asleep 90m
auto_run "after a nap" $D 5400
power_off 62h
due_told
auto_run "after a weekend off" $D 221400
due_kept "after a weekend off"
owes_residue "after a weekend off"
# At the average rate alone the weekend would have earned some 1.8 s less.
[ "$(last_line | cut -d' ' -f4)" = "+4" ] || fail "the weekend's step: $(last_line)"
"$SKEWADJ_SIM" advance pc 2h
auto_run "on Monday" $D 0
[ "$(inf_number 1)" = "$F" ] || fail "the factor moved: $(inf_number 1)"

# A correction by hand learns the factor apart from what the two rates owed
# beyond it: the period's 75.5 h off and asleep against the usual 60 %.
base=$(inf_epoch 5)
"$SKEWADJ" -1 2>err || fail "the hand correction: $(cat err)"
read -r _ date time step _ _ total _ <<<"$(last_line)"
verdict=$(awk -v d=$D -v s=$S -v p=$(($(epoch "$date ${time%.*}") + step - base)) -v off=271800 -v total="$total" \
  -v factor="$(inf_number 1)" 'BEGIN {
    want = (total - d * (off - s * p)) / p
    if ((factor - want) * p > 0.001 || (factor - want) * p < -0.001) printf "factor %.10g, want %.10g", factor, want
  }')
[ -z "$verdict" ] || fail "the hand correction: $verdict"
cd ..

# --- which line holds an adoption ---------------------------------------------
# case | the journal's lines | the difference the next run goes by
rows=(
  "two rates|$rate_two|$D"
  "one rate|$rate_one|0"
  "one rate after two|${rate_two/08:00:00/07:30:00}@$rate_one|0"
  "a reset ends it|${rate_two/08:00:00/07:30:00}@reset $at8 +0 $F 0.000000000000 0.000000 0 +0 $power8|0"
  "an install ends it|${rate_two/08:00:00/07:30:00}@install $at8 +0 $F 0.000000000000 0.000000 0 +0 $power8|0"
  "a setting keeps it|${rate_two/08:00:00/07:30:00}@setting ${at8/08:00:00/07:59:55} +5 $F 0.000000000000 0.000000 0 +0 $power8|$D"
  "a check keeps it|$rate_two@check $at8 +0 $F 0.000000000000 0.2000000 0 +0 $power8|$D"
  "a fold the last adjustment|${rate_two/08:00:00/07:30:00}@fold $at8 +1 $F -0.2000000000000 1.000000 1 +1 $power8|$D"
)
for row in "${rows[@]}"; do
  IFS='|' read -r name lines difference <<<"$row"
  mkdir "case.${name// /_}" && cd "case.${name// /_}"
  IFS='@' read -ra journal_lines <<<"$lines"
  fixture "${journal_lines[@]}"
  power_off 14h
  auto_run "$name" "$difference" 48600
  cd ..
done

# --- -r ends the adoption and keeps the factor ---------------------------------
mkdir reset && cd reset
fixture "$rate_two"
power_off 14h
auto_run "before -r" $D 48600
"$SKEWADJ" -r 2>err || fail "-r: $(cat err)"
[ "$(inf_number 1)" = "$F" ] || fail "-r: the factor $(inf_number 1)"
power_off 14h
auto_run "after -r" 0 50400
cd ..

# --- a journal that cannot tell -------------------------------------------------
fallback="Two rates adopted, but journal 'skewadj.jnl'"
damaged="Journal 'skewadj.jnl' is damaged: kept as 'skewadj.bad', a new one begun."
mkdir damaged && cd damaged
fixture "$rate_two"
printf 'auto 2027-01-04\000\r\n' >>skewadj.jnl
power_off 14h
due_told
auto_run "a damaged journal" 0 50400 \
  "$fallback is damaged: this run corrects by the file's factor alone."$'\n'"$damaged"
due_kept "a damaged journal"
cd ..
# The journal lost the lines since the last adjustment: the file's is a day
# later than the journal's last line.
mkdir untold && cd untold
fixture "$rate_two"
record "$factor_line" '      0.000000000000' '            0.000000' '01/05/2027, 08:00:00' \
  '01/04/2027, 08:00:00' >skewadj.inf
"$SKEWADJ_SIM" advance pc 24h
power_off 14h
due_told
auto_run "lines lost" 0 50400 \
  "$fallback does not tell the time off since the last adjustment: this run corrects by the file's factor alone."
due_kept "lines lost"
cd ..
# A missing journal cannot be told from one never begun: the run is one
# rate's, as it always was, and begins the journal.
mkdir missing && cd missing
fixture "$rate_two"
rm skewadj.jnl
power_off 14h
auto_run "a missing journal" 0 50400
[ -f skewadj.jnl ] || fail "a missing journal: none begun"
cd ..

# --- one rate: every run as it always was ---------------------------------------
# An install, runs across a night off, a hand correction and a weekend off:
# the file, the simulated PC's requests and the journal's fields before the
# power history (an intent's operation too) exactly as before two rates.
mkdir today && cd today
reboot_after() { "$SKEWADJ_SIM" advance pc "$1" && "$SKEWADJ_SIM" reboot pc && "$SKEWADJ_SIM" advance pc 30s; }
"$SKEWADJ_SIM" new pc --at "2027-01-04 07:59:59.250" --drift 11.5
ok() { "$SKEWADJ" "$@" 2>err || fail "one rate, skewadj $*: $(cat err)"; [ ! -s err ] || fail "one rate: said $(cat err)"; }
ok -i
"$SKEWADJ_SIM" advance pc 10h && ok
"$SKEWADJ_SIM" advance pc 1h && ok
reboot_after 13h && ok
"$SKEWADJ_SIM" advance pc 2h && ok -2
"$SKEWADJ_SIM" advance pc 8h && ok
reboot_after 62h && ok
"$SKEWADJ_SIM" advance pc 5h && ok
record ' -2.135907814219e-05' '    0.07849461217184' '           -8.000000' '01/08/2027, 13:01:11' \
  '01/04/2027, 08:00:00' | cmp -s - skewadj.inf || fail "one rate: the file $(tr -d '\r' <skewadj.inf | paste -sd'|')"
cat >want.jnl <<'END'
install 2027-01-04 08:00:00.000 +0 0.000000000000 0.000000000000 0.000000 0 +0
auto 2027-01-04 18:00:01.000 +0 0.000000000000 0.000000000000 0.000000 0 +0
auto 2027-01-04 19:00:03.000 +0 0.000000000000 0.000000000000 0.000000 0 +0
auto 2027-01-05 08:00:35.000 +0 0.000000000000 0.000000000000 0.000000 0 +0
intent 2027-01-05 10:00:37.000 -2 -2.135953436215e-05 0.000000000000 -2.000000 0 +0 manual
manual 2027-01-05 10:00:37.000 -2 -2.135907814219e-05 0.000000000000 -2.000000 0 +0
intent 2027-01-05 18:00:38.000 -1 -2.135907814219e-05 0.2310304687249 -3.000000 0 +0 auto
auto 2027-01-05 18:00:38.000 -1 -2.135907814219e-05 0.2310304687249 -3.000000 1 -1
intent 2027-01-08 08:01:12.000 -5 -2.135907814219e-05 0.4629793778094 -8.000000 1 -1 auto
auto 2027-01-08 08:01:12.000 -5 -2.135907814219e-05 0.4629793778094 -8.000000 2 -6
auto 2027-01-08 13:01:10.000 +0 -2.135907814219e-05 0.07849461217184 -8.000000 2 -6
END
tr -d '\r' <skewadj.jnl | sed 1d |
  awk '{ if ($1 == "intent") print $1, $2, $3, $4, $5, $6, $7, $8, $9, $NF; else print $1, $2, $3, $4, $5, $6, $7, $8, $9 }' |
  cmp -s want.jnl - || fail "one rate: the journal $(diff want.jnl <(tr -d '\r' <skewadj.jnl))"
cat >want.log <<'END'
1A 02 CX=0759 DX=5900 *750
1A 02 CX=0800 DX=0000
1A 04 CX=2027 DX=0104
1A 02 CX=1800 DX=0000 *584
1A 02 CX=1800 DX=0100
1A 04 CX=2027 DX=0104
1A 02 CX=1800 DX=0100 *998
1A 02 CX=1800 DX=0200
1A 04 CX=2027 DX=0104
1A 02 CX=1900 DX=0200 *957
1A 02 CX=1900 DX=0300
1A 04 CX=2027 DX=0104
1A 02 CX=1900 DX=0300 *998
1A 02 CX=1900 DX=0400
1A 04 CX=2027 DX=0104
1A 02 CX=0800 DX=3400 *460
1A 02 CX=0800 DX=3500
1A 04 CX=2027 DX=0105
1A 02 CX=0800 DX=3500 *997
1A 02 CX=0800 DX=3600
1A 04 CX=2027 DX=0105
1A 02 CX=1000 DX=3600 *916
1A 02 CX=1000 DX=3700
1A 04 CX=2027 DX=0105
1A 02 CX=1000 DX=3700 *998
1A 02 CX=1000 DX=3800
1A 03 CX=1000 DX=3600
21 2D CX=0A00 DX=2432
1A 02 CX=1000 DX=3600 *998
1A 02 CX=1000 DX=3700
1A 04 CX=2027 DX=0105
1A 02 CX=1800 DX=3700 *667
1A 02 CX=1800 DX=3800
1A 04 CX=2027 DX=0105
1A 02 CX=1800 DX=3800 *998
1A 02 CX=1800 DX=3900
1A 03 CX=1800 DX=3800
21 2D CX=1200 DX=2632
1A 02 CX=1800 DX=3800 *998
1A 02 CX=1800 DX=3900
1A 04 CX=2027 DX=0105
1A 02 CX=0801 DX=1100 *431
1A 02 CX=0801 DX=1200
1A 04 CX=2027 DX=0108
1A 02 CX=0801 DX=1200 *998
1A 02 CX=0801 DX=1300
1A 03 CX=0801 DX=0800
21 2D CX=0801 DX=0832
1A 02 CX=0801 DX=0800 *998
1A 02 CX=0801 DX=0900
1A 04 CX=2027 DX=0108
1A 02 CX=1301 DX=0900 *791
1A 02 CX=1301 DX=1000
1A 04 CX=2027 DX=0108
1A 02 CX=1301 DX=1000 *998
1A 02 CX=1301 DX=1100
1A 04 CX=2027 DX=0108
END
"$SKEWADJ_SIM" log pc | cmp -s want.log - || fail "one rate: the requests $(diff want.log <("$SKEWADJ_SIM" log pc))"
cd ..

# --- skewadj-status --apply-rate adopts the two rates the fit confirms ---------
# A desktop's year, 15 ppm fast running and 5 ppm fast off: the intent and the
# rate line carry the difference and the share the fit gives, the file's
# factor their average; the next run after a night off goes by both; a second
# --apply-rate, with nothing new fitted, changes nothing.
mkdir applied && cd applied
desktop 300 15 5 yes 7:0.2 30:-0.3 58:0.1 120:-0.2 170:0.3 220:-0.1 260:0.2 296:-0.2 >skewadj.jnl
record '      0.000000000000' '      0.000000000000' '            0.000000' '01/04/2027, 08:00:30' \
  '01/04/2027, 08:00:30' >skewadj.inf
"$SKEWADJ_SIM" new pc --at "2027-11-01 09:30:00"
"$STATUS" --json >fit.json || fail "--json: exit $?"
"$STATUS" --apply-rate >applied.txt 2>err || fail "--apply-rate: exit $? $(cat err)"
grep -q '^two rates: *gains 1\.[0-9]* s a day (+1[4-6]\.[0-9]* ppm) running, gains 0\.[34][0-9]* s a day (+[45]\.[0-9]* ppm) off, the factor their average for 7[0-9] % of the time off$' applied.txt ||
  fail "--apply-rate said: $(cat applied.txt)"
read -r intent_kind _ _ _ _ _ _ _ _ _ _ _ _ op intent_difference intent_share <<<"$(tr -d '\r' <skewadj.jnl | tail -2 | head -1)"
read -r kind _ _ _ _ _ _ _ _ _ _ _ _ difference share <<<"$(last_line)"
[ "$intent_kind $op $intent_difference $intent_share" = "intent rate $difference $share" ] && [ "$kind" = rate ] ||
  fail "the adoption's lines: $(tr -d '\r' <skewadj.jnl | tail -2 | paste -sd'|')"
verdict=$(awk -v d="$difference" -v s="$share" -v f="$(inf_number 1)" -v running="$(json_value fit.json rate_running_ppm)" \
  -v off="$(json_value fit.json rate_off_ppm)" -v fitted="$(json_value fit.json share_off)" 'BEGIN {
    # the factor and the difference correct the drift: the rates opposite
    if ((d * 1e6 + (off - running)) ^ 2 > 1e-4 || (s - fitted) ^ 2 > 1e-6 ||
        (f * 1e6 + running + s * (off - running)) ^ 2 > 1e-4)
      printf "factor %s, difference %s, share %s against the fit %s ppm running, %s ppm off, %s off", f, d, s, running, off, fitted
  }')
[ -z "$verdict" ] || fail "the rates adopted: $verdict"
F=$(inf_number 1)
D=$difference
S=$share
power_off 14h
due_told
auto_run "the night after the adoption" "$D" 48600
due_kept "the night after the adoption"
cp skewadj.inf before.inf
cp skewadj.jnl before.jnl
rc=0
"$STATUS" --apply-rate >again.txt 2>err || rc=$?
[ "$rc" -eq 1 ] && [ "$(cat err)" = "The two rates fitted are adopted already: the factor is kept." ] ||
  fail "a second --apply-rate: exit $rc $(cat err)"
cmp -s before.inf skewadj.inf && cmp -s before.jnl skewadj.jnl || fail "a second --apply-rate changed a file"
# The adoption begins no new history: the readings before it are fitted still.
"$STATUS" --json >after.json || fail "--json after the adoption: exit $?"
[ "$(json_value after.json drift_fit_readings)" = "$(json_value fit.json drift_fit_readings)" ] &&
  [ "$(json_value after.json two_rates_can_be_applied)" = false ] ||
  fail "after the adoption: $(json_value after.json drift_fit_readings) readings fitted, before it $(json_value fit.json drift_fit_readings); can be applied $(json_value after.json two_rates_can_be_applied)"
cd ..

# --- a new rate adopted while two rates are held --------------------------------
# The year of the drift fit's tests begun by a rate line of two rates instead
# of its install (its lines in version 2's form, no power known): a change of
# rate is confirmed, and --apply-rate carries as the residue all the next
# automatic run would have owed, what the two rates owe beyond the factor
# with it, as a run on a copy of the PC and its files steps and leaves.
source "$(dirname "$0")/year_journal.sh"
mkdir replaced && cd replaced
export SKEWADJ_MACHINE=sim:$PWD/pc
"$SKEWADJ_SIM" new pc --at "2027-09-22 08:00:00.500"
journal 260 23 15 7:0.2 21:-0.3 60:0.1 120:5.2 200:-0.2 260:0.3 |
  sed -e '1s/1\r$/2\r/' -e '2s/^install \(.*\)\r$/rate \1 - - - - 2e-05 0.5\r/' -e '3,$s/\r$/ - - - -\r/' >skewadj.jnl
record '     -0.000023148148' '      0.000000000000' '          -14.000000' '09/21/2027, 08:00:00' \
  '01/04/2027, 08:00:00' >skewadj.inf
cp pc copy.pc && cp skewadj.inf copy.inf && cp skewadj.jnl copy.jnl
SKEWADJ_MACHINE=sim:$PWD/copy.pc "$SKEWADJ" -f copy.inf 2>err || fail "the run on the copy: $(cat err)"
read -r _ _ _ step _ <<<"$(tr -d '\r' <copy.jnl | tail -1)"
owed=$(awk -v step="$step" -v left="$(tr -d '\r ' <copy.inf | sed -n 2p)" 'BEGIN { printf "%.6f", step + left }')
"$STATUS" --apply-rate >out 2>err || fail "--apply-rate: exit $? $(cat err) $(cat out)"
[ "$(last_line | cut -d' ' -f1,14-)" = "rate - -" ] || fail "not one rate adopted: $(last_line)"
awk -v owed="$owed" -v carried="$(inf_number 2)" 'BEGIN { exit !(owed - carried < 0.001 && owed - carried > -0.001 && owed < -2.5) }' ||
  fail "the new rate carried $(inf_number 2) s, the run owed $owed s"
cd ..

[ "$failures" -eq 0 ]
