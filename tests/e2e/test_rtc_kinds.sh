#!/usr/bin/env bash
# A simulated PC given a chip's kind: skewadj learns the kind from the
# boundary after its first setting, keeps it beside the information file,
# and sets every kind so that the RTC moves by exactly the seconds owed, its
# phase as it was; a chip swapped is learned again.
source "$(dirname "$0")/lib.sh"

setting_note='would mean a drift beyond 200 ppm'

# error PC: the RTC's reading minus true time
rtc_error() { "$SKEWADJ_SIM" show "$1" | sed -n 's/^rtc-error //p'; }
dos_error() { "$SKEWADJ_SIM" show "$1" | sed -n 's/^dos-error //p'; }
# learned FILE: the kind and evidence kept for the simulated PC
learned() { sed -n 's/^sim \([a-z]*\) \([0-9]*\) [0-9-]* untried$/\1 \2/p' "$1"; }

# run PC INF SECONDS: a correction by hand on the PC
run() { SKEWADJ_MACHINE=sim:$1 "$SKEWADJ" -f "$2" "$3" 2>run.err; }

# kind | start | offset | hand | RTC error after
for row in "pc|2026-03-15 08:05:09.300|5.300|-5|+0.300" \
           "restart|2026-03-15 08:05:09.300|5.300|-5|+0.300" \
           "keep|2026-03-15 08:05:09.300|5.300|-5|+0.300" \
           "pc|2026-03-15 23:59:40.750|-30.000|30|+0.000" \
           "restart|2026-03-15 23:59:40.750|-30.000|30|+0.000" \
           "keep|2026-03-15 23:59:40.750|-30.000|30|+0.000"; do
  IFS='|' read -r kind start offset hand after <<<"$row"
  name="$kind-${start:11:2}"
  "$SKEWADJ_SIM" new "$name" --at "$start" --offset "$offset" --rtc-kind "$kind"
  SKEWADJ_MACHINE=sim:$name "$SKEWADJ" -f "$name.inf" -i
  run "$name" "$name.inf" "$hand" || fail "$name: exit $?"
  grep -q "$setting_note" run.err || fail "$name: $(cat run.err)"
  [ "$(rtc_error "$name")" = "$after" ] || fail "$name: rtc-error $(rtc_error "$name"), want $after"
  [ "$(dos_error "$name")" = "$after" ] || fail "$name: dos-error $(dos_error "$name"), want $after"
  [ "$(head -n 1 "$name.rtc")" = "skewadj-rtc 1" ] || fail "$name: $(cat "$name.rtc")"
  # A second run plans for the kind learned, and bears it out.
  read -r got_kind first_evidence <<<"$(learned "$name.rtc")"
  [ "$got_kind" = "$kind" ] || fail "$name: learned '$(cat "$name.rtc")'"
  "$SKEWADJ_SIM" advance "$name" 1d
  run "$name" "$name.inf" -3 || fail "$name: second run exit $?"
  read -r got_kind evidence <<<"$(learned "$name.rtc")"
  [ "$got_kind" = "$kind" ] && [ "$evidence" = $((first_evidence + 1)) ] || fail "$name: then '$(cat "$name.rtc")'"
  want=$(awk -v a="$after" 'BEGIN { printf "%+.3f", a - 3 }')
  [ "$(rtc_error "$name")" = "$want" ] || fail "$name: second rtc-error $(rtc_error "$name"), want $want"
done
"$SKEWADJ_SIM" show keep-08 | grep -qx 'rtc-kind keep' || fail "show: $("$SKEWADJ_SIM" show keep-08)"

# A chip swapped for one that restarts its second elsewhere contradicts the
# kind learned: it is learned again, and the setting made again by it.
for row in "pc|restart" "restart|pc"; do
  IFS='|' read -r was now <<<"$row"
  "$SKEWADJ_SIM" set "$was-08" --rtc-kind "$now"
  before=$(rtc_error "$was-08")
  run "$was-08" "$was-08.inf" 4 || fail "swap $row: exit $?"
  want=$(awk -v a="$before" 'BEGIN { printf "%+.3f", a + 4 }')
  [ "$(rtc_error "$was-08")" = "$want" ] || fail "swap $row: rtc-error $(rtc_error "$was-08"), want $want"
  [ "$(learned "$was-08.rtc")" = "$now 2" ] || fail "swap $row: $(cat "$was-08.rtc")"
done

# A file of what was learned that is not one is not trusted: learned again.
for damage in 'skewadj-rtc 2\nsim pc 3 2026-03-15 interrupt\n' 'skewadj-rtc 1\nsim ds1307 3 2026-03-15 interrupt\n' \
              'skewadj-rtc 1\nsim pc 3 2026-3-15 interrupt\n' 'skewadj-rtc 1\nsim pc 3 2026-03-15 interrupt'; do
  printf "$damage" >keep-08.rtc
  before=$(rtc_error keep-08)
  run keep-08 keep-08.inf 1 || fail "damaged: exit $?"
  want=$(awk -v a="$before" 'BEGIN { printf "%+.3f", a + 1 }')
  [ "$(rtc_error keep-08)" = "$want" ] || fail "damaged: rtc-error $(rtc_error keep-08), want $want"
  [ "$(learned keep-08.rtc)" = "keep 1" ] || fail "damaged '$damage': $(cat keep-08.rtc)"
done

# Another device's line is kept as it was.
printf 'skewadj-rtc 1\n/dev/rtc1 restart 9 2026-01-02 poll\nsim keep 1 2026-03-15 interrupt\n' >keep-08.rtc
run keep-08 keep-08.inf 1 || fail "two devices: exit $?"
printf 'skewadj-rtc 1\n/dev/rtc1 restart 9 2026-01-02 poll\nsim keep 2 2026-03-15 interrupt\n' | cmp -s - keep-08.rtc ||
  fail "two devices: $(cat keep-08.rtc)"

# skewadj-status tells what was learned in each of its forms.
STATUS=${SKEWADJ_STATUS:-$(dirname "$SKEWADJ_SIM")/skewadj-status}
status() { SKEWADJ_MACHINE=sim:keep-08 "$STATUS" -f keep-08.inf "$@"; }
status | grep -qx 'rtc chip: *\/dev\/rtc1 restart, learned 2026-01-02, borne out by 9 settings, update interrupt not waited for (polled); sim keep, learned 2026-03-15, borne out by 2 settings, update interrupt waited for' ||
  fail "status: $(status | grep chip)"
status --json | grep -qF '"rtc_chips": [{"device": "/dev/rtc1", "kind": "restart", "evidence": 9, "learned": "2026-01-02", "update_interrupt": "poll"}, {"device": "sim", "kind": "keep", "evidence": 2, "learned": "2026-03-15", "update_interrupt": "interrupt"}]' ||
  fail "status --json: $(status --json | grep chip)"
status --prometheus | grep -qx 'skewadj_rtc_chip_evidence_settings{device="sim",kind="keep",update_interrupt="interrupt"} 2' ||
  fail "status --prometheus: $(status --prometheus | grep chip)"
SKEWADJ_MACHINE=sim:pc-08 "$STATUS" -f pc-08.inf | grep -qx 'rtc chip: *sim restart, learned 2026-03-16, borne out by 2 settings, update interrupt not tried yet (polled)' ||
  fail "status, untried: $(SKEWADJ_MACHINE=sim:pc-08 "$STATUS" -f pc-08.inf | grep chip)"
rm keep-08.rtc
status | grep -qx 'rtc chip: *not learned yet' || fail "status, nothing learned: $(status | grep chip)"
status --json | grep -qF '"rtc_chips": []' || fail "status --json, nothing learned"

# A chip that takes a setting's count whole seconds short, its phase right:
# the boundary shows the count off, which bears out no kind, and the setting
# made again leaves the RTC exact. The kind stays, one setting more behind it.
for kind in pc restart keep; do
  name=$kind-23
  "$SKEWADJ_SIM" advance "$name" 1d
  "$SKEWADJ_SIM" set "$name" --fail rtc-count
  read -r _ evidence <<<"$(learned "$name.rtc")"
  before=$(rtc_error "$name")
  run "$name" "$name.inf" 2 || fail "count off, $kind: exit $?"
  want=$(awk -v a="$before" 'BEGIN { printf "%+.3f", a + 2 }')
  [ "$(rtc_error "$name")" = "$want" ] || fail "count off, $kind: rtc-error $(rtc_error "$name"), want $want"
  [ "$(learned "$name.rtc")" = "$kind $((evidence + 1))" ] || fail "count off, $kind: $(cat "$name.rtc")"
  grep -qx 'fail none' "$name" || fail "count off, $kind: the fault not spent: $(grep '^fail' "$name")"
done

# A PC given no kind sets as it always has, and learns nothing.
"$SKEWADJ_SIM" new plain --at '2026-03-15 08:05:09.300' --offset 5.300
SKEWADJ_MACHINE=sim:plain "$SKEWADJ" -f plain.inf -i
run plain plain.inf -5 || fail "plain: exit $?"
[ ! -e plain.rtc ] || fail "plain: learned $(cat plain.rtc)"
"$SKEWADJ_SIM" show plain | grep -q '^rtc-kind' && fail "plain: $("$SKEWADJ_SIM" show plain)"

"$SKEWADJ_SIM" new bad --rtc-kind ds1307 2>err && fail "new --rtc-kind ds1307 made a PC"
grep -qx "skewadj-sim: invalid RTC kind 'ds1307' (want pc, restart or keep)." err || fail "refusal: $(cat err)"

[ "$failures" -eq 0 ]
