#!/usr/bin/env bash
# A simulated PC that is switched off or asleep: the RTC's rate in each
# state, the DOS clock set from the RTC at power on and on waking, runs
# refused while it is down, power on as a new boot and waking as the same
# one, and the state files of older versions.
source "$(dirname "$0")/lib.sh"
STATUS=${SKEWADJ_STATUS:-$(dirname "$SKEWADJ_SIM")/skewadj-status}

show_line() { "$SKEWADJ_SIM" show "$1" | sed -n "${2}p"; }

# --- the clocks in every state ----------------------------------------------
# +20 ppm on, -30 ppm off or asleep, the DOS clock at +50 ppm while it runs.
# Each row: a command on the PC, then the RTC's and the DOS clock's errors
# and the power line of `show` after it.
"$SKEWADJ_SIM" new pc --at '2026-03-02 07:00:00' --drift 20 --dos-drift 50 --off-drift -30
rows=(
  'advance 1d|+1.728|+4.320|'
  'off|+1.728|+4.320|power off'
  # 2 days at -30 ppm; the DOS clock stands.
  'advance 2d|-3.456|-172795.680|power off'
  # Power on at 07:00:00.000: the RTC reads 06:59:56.544, the DOS clock takes its second.
  'on|-3.456|-4.000|'
  'advance 1h|-3.384|-3.820|'
  'sleep|-3.384|-3.820|power asleep'
  'advance 10h|-4.464|-36003.820|power asleep'
  'wake|-4.464|-5.000|'
  # A new off drift holds from the next time off; a new running drift set
  # while off holds once on again.
  'set --off-drift 0|-4.464|-5.000|'
  'off|-4.464|-5.000|power off'
  'set --drift -10|-4.464|-5.000|power off'
  'advance 1d|-4.464|-86405.000|power off'
  'on|-4.464|-5.000|'
  'advance 1d|-5.328|-0.680|'
)
for row in "${rows[@]}"; do
  IFS='|' read -r command rtc_error dos_error power <<<"$row"
  read -ra words <<<"$command"
  "$SKEWADJ_SIM" "${words[0]}" pc "${words[@]:1}" || fail "$command: exit $?"
  shown=$("$SKEWADJ_SIM" show pc)
  [ "$(sed -n 4p <<<"$shown")" = "rtc-error $rtc_error" ] && [ "$(sed -n 5p <<<"$shown")" = "dos-error $dos_error" ] &&
    [ "$(sed -n 7p <<<"$shown")" = "$power" ] || fail "$command: $(tr '\n' ' ' <<<"$shown")"
done
# Without --off-drift the RTC runs off as it runs on.
"$SKEWADJ_SIM" new same --at '2026-03-02 07:00:00' --drift 20
"$SKEWADJ_SIM" off same
"$SKEWADJ_SIM" advance same 1d
[ "$(show_line same 4)" = 'rtc-error +1.728' ] || fail "default off drift: $(show_line same 4)"

# --- no run while the PC is down --------------------------------------------
# Every operation of skewadj and skewadj-status: exit code 7, one line, and
# every file as it was, the state file included; install makes no file.
"$SKEWADJ_SIM" new desk --at '2026-03-02 07:00:00' --drift 20 --rtc-kind pc
export SKEWADJ_MACHINE=sim:desk
"$SKEWADJ" -i && "$SKEWADJ_SIM" advance desk 2d && "$SKEWADJ" -5 && "$SKEWADJ_SIM" advance desk 1d &&
  "$SKEWADJ" || fail "the desk's runs: exit $?"
for down in off sleep; do
  "$SKEWADJ_SIM" "$down" desk
  state=$([ "$down" = off ] && echo 'switched off' || echo asleep)
  sha256sum ./* >before
  for command in "$SKEWADJ" "$SKEWADJ -3" "$SKEWADJ -r" "$SKEWADJ +h" "$SKEWADJ -f other.inf -i" "$STATUS" \
    "$STATUS --json" "$STATUS --apply-rate" "$STATUS --reading +2"; do
    rc=0
    $command >out 2>err || rc=$?
    [ "$rc" -eq 7 ] && [ ! -s out ] || fail "$down, $command: exit $rc $(cat out err)"
    printf "Simulated PC 'desk' is %s: nothing was changed.\n" "$state" | cmp -s - err || fail "$down, $command: $(cat err)"
    sha256sum ./* | grep -v ' ./\(out\|err\|before\)$' | cmp -s - <(grep -v ' ./\(out\|err\|before\)$' before) ||
      fail "$down, $command: a file changed"
  done
  "$SKEWADJ_SIM" "$([ "$down" = off ] && echo on || echo wake)" desk
  "$SKEWADJ" || fail "$down: the run once up again: exit $?"
done
unset SKEWADJ_MACHINE

# --- boots ------------------------------------------------------------------
# Every journal line (CR LF) carries the boot's id, its time since boot, its time
# asleep (milliseconds) and the board's temperature: fields 10 to 13.
last_line() { tail -n 1 skewadj.jnl | tr -d '\r' | cut -d' ' -f1,10-13; }
mkdir boots
cd boots || exit 1
"$SKEWADJ_SIM" new boots --at '2026-03-02 07:00:00' --temperature 38.5
export SKEWADJ_MACHINE=sim:boots
"$SKEWADJ" -i
[ "$(last_line)" = 'install sim-boot-1 1002 0 38.5' ] || fail "install: $(last_line)"
"$SKEWADJ_SIM" advance boots 1d
"$SKEWADJ" 5
read -r kind boot uptime asleep temperature <<<"$(last_line)"
[ "$kind $boot $asleep $temperature" = 'manual sim-boot-1 0 38.5' ] || fail "first boot: $(last_line)"
# Power on: a new boot, its time since boot counted from zero.
"$SKEWADJ_SIM" off boots
"$SKEWADJ_SIM" advance boots 12h
"$SKEWADJ_SIM" on boots
"$SKEWADJ_SIM" set boots --temperature none
"$SKEWADJ_SIM" advance boots 30s
"$SKEWADJ" -4
read -r kind boot uptime asleep temperature <<<"$(last_line)"
[ "$kind $boot $asleep $temperature" = 'manual sim-boot-2 0 -' ] && [ "$uptime" -ge 30000 ] && [ "$uptime" -lt 35000 ] ||
  fail "power on: $(last_line)"
# Waking: the same boot, its time since boot counting the time asleep, which
# is the boot's time asleep; a second sleep adds to it.
for nap in 2h 30m; do
  "$SKEWADJ_SIM" sleep boots
  "$SKEWADJ_SIM" advance boots "$nap"
  "$SKEWADJ_SIM" wake boots
done
"$SKEWADJ"
read -r kind boot uptime asleep temperature <<<"$(last_line)"
[ "$kind $boot $asleep" = 'auto sim-boot-2 9000000' ] && [ "$uptime" -ge 9030000 ] && [ "$uptime" -lt 9040000 ] ||
  fail "wake: $(last_line)"
unset SKEWADJ_MACHINE
cd ..

# --- commands that do not apply, and arguments refused ----------------------
"$SKEWADJ_SIM" new cmds --at '2026-03-02 07:00:00'
cp cmds cmds.on
"$SKEWADJ_SIM" off cmds
cp cmds cmds.off
"$SKEWADJ_SIM" on cmds && "$SKEWADJ_SIM" sleep cmds
cp cmds cmds.asleep
rows=(
  'on|on|the PC is already on.'
  'on|wake|the PC is not asleep.'
  'off|off|the PC is already off.'
  'off|sleep|the PC is off: it cannot go to sleep.'
  'off|wake|the PC is off: on switches it on.'
  'off|reboot|the PC is off: on switches it on.'
  'asleep|on|the PC is asleep: wake wakes it.'
  'asleep|sleep|the PC is already asleep.'
  'asleep|reboot|the PC is asleep: wake wakes it.'
)
for row in "${rows[@]}"; do
  IFS='|' read -r power command message <<<"$row"
  cp "cmds.$power" cmds
  rc=0
  "$SKEWADJ_SIM" "$command" cmds >out 2>err || rc=$?
  [ "$rc" -eq 2 ] && [ ! -s out ] && printf 'skewadj-sim: cmds: %s\n' "$message" | cmp -s - err ||
    fail "$power, $command: exit $rc $(cat err)"
  cmp -s cmds "cmds.$power" || fail "$power, $command: the PC changed"
done
rows=(
  "new x --off-drift 1e3|invalid drift '1e3' (want ppm above -1000000, up to 6 decimals)."
  "new x --temperature 41.55|invalid temperature '41.55' (want degrees Celsius from -100 to 200, up to 1 decimal)."
  "new x --temperature none|invalid temperature 'none' (want degrees Celsius from -100 to 200, up to 1 decimal)."
  "set cmds --temperature 200.1|invalid temperature '200.1' (want degrees Celsius from -100 to 200, up to 1 decimal, or none)."
  "off cmds now|unknown argument 'now' for off."
)
for row in "${rows[@]}"; do
  IFS='|' read -r arguments message <<<"$row"
  read -ra words <<<"$arguments"
  rc=0
  "$SKEWADJ_SIM" "${words[@]}" >out 2>err || rc=$?
  [ "$rc" -eq 2 ] && printf 'skewadj-sim: %s\n' "$message" | cmp -s - err || fail "$arguments: exit $rc $(cat err)"
done
[ ! -e x ] || fail "a refused new made its PC"
# The board's temperature: shown, changed, taken away.
"$SKEWADJ_SIM" new warm --at '2026-03-02 07:00:00' --temperature -3
[ "$(show_line warm 7)" = 'temperature -3.0' ] || fail "temperature: $(show_line warm 7)"
"$SKEWADJ_SIM" set warm --temperature 41.5 && "$SKEWADJ_SIM" off warm
[ "$(show_line warm 8)" = 'temperature 41.5' ] || fail "temperature 41.5: $("$SKEWADJ_SIM" show warm)"
"$SKEWADJ_SIM" set warm --temperature none
[ "$("$SKEWADJ_SIM" show warm | wc -l)" -eq 7 ] || fail "temperature none: $("$SKEWADJ_SIM" show warm)"

# --- older state files ------------------------------------------------------
# Version 3, the same slots without the power line, and version 2, the body
# under its own version line, read as a PC that is on; the first save of
# either writes version 4.
"$SKEWADJ_SIM" new old --at '2026-03-02 07:00:00' --drift 20
sed '1s/state 4/state 3/' old >third
{ echo 'skewadj-sim state 2'; sed -n '/^true /,/^end$/p' old; } >second
for file in third second; do
  [ "$("$SKEWADJ_SIM" show "$file")" = "$("$SKEWADJ_SIM" show old)" ] || fail "$file: $("$SKEWADJ_SIM" show "$file")"
  "$SKEWADJ_SIM" advance "$file" 1h && "$SKEWADJ_SIM" off "$file" && "$SKEWADJ_SIM" advance "$file" 1d
  [ "$(head -1 "$file")" = 'skewadj-sim state 4' ] && [ "$(show_line "$file" 7)" = 'power off' ] &&
    [ "$(show_line "$file" 4)" = 'rtc-error +1.800' ] || fail "$file off: $(head -1 "$file") $("$SKEWADJ_SIM" show "$file")"
done
# A version 3 file holding a power line is damaged.
"$SKEWADJ_SIM" off old
sed '1s/state 4/state 3/' old >damaged
rc=0
"$SKEWADJ_SIM" show damaged >out 2>err || rc=$?
[ "$rc" -eq 2 ] && grep -q '^skewadj-sim: damaged: state file is damaged (slot [01])\.$' err || fail "damaged: exit $rc $(cat err)"

[ "$failures" -eq 0 ]
