#!/usr/bin/env bash
# SKEWADJ.COM in DOSBox: the usage text and argument errors, -i, -r, an
# automatic run with factor 0, a manual correction, one taken as a setting, an
# invalid, a missing and a read-only file, an hour step beside a damaged
# journal, each compared byte for byte with
# the Linux build given the same inputs and the same clock: exit code,
# standard output and error, the file written (a journal apart from the power
# history that only the Linux build writes), and the clock requests made;
# and the journal beside a file, by its 8.3 name, in version 1.
#
# DOSBox's BIOS sets nothing on INT 1Ah 03h/05h and its DOS ignores INT 21h
# 2Dh, so a step cannot be seen there: the requests of the step are, with
# their values, but the readings after it are of a clock that did not move.
# What the step does to the clocks is checked on the simulated PC, which runs
# all the code above the two gateways.
#
# COMMAND.COM redirects only the standard output; ERRTO.COM, built with the
# program, runs it with the standard error in a file, and REQLOG.COM notes
# the clock requests it makes. Exit codes are read with IF ERRORLEVEL, and
# DONE.TXT is written last of all.
source "$(dirname "$0")/dosbox.sh"
source "$(dirname "$0")/../e2e/lib.sh"
source_dir=$(cd "$TESTS_DIR/.." && pwd)

if ! command -v dosbox >/dev/null; then
  missing dos dosbox
  exit 77
fi
make -s -C "$source_dir" -f dos/build.mk >/dev/null

drive="$work/c"
mkdir "$drive"
cp "$source_dir"/build-dos/{SKEWADJ,ERRTO,REQLOG}.COM "$drive/"

valid_record() {  # factor residue total last base
  printf '%20s\r\n%20s\r\n%20s\r\n%s\r\n%s\r\n' "$1" "$2" "$3" "$4" "$5"
}
valid_record 0.00001234567890123 -0.25 3.5 '01/02/2026, 03:04:05' '12/31/2025, 23:59:59' >"$drive/RESET.INF"
valid_record 0.000000000000 0.000000000000 0.000000 '06/15/2025, 10:00:00' '06/01/2025, 08:30:00' >"$drive/AUTO.INF"
valid_record 0.000000000000 0.000000000000 0.000000 '06/15/2025, 10:00:00' '06/01/2025, 08:30:00' >"$drive/MANUAL.INF"
printf 'not a number\r\n' >"$drive/BAD.INF"
valid_record 0.000011574074 0.0 0.0 '06/15/2025, 10:00:00' '06/01/2025, 08:30:00' >"$drive/RO.INF"
valid_record 0.000011574074 0.0 0.0 '06/15/2025, 10:00:00' '06/01/2025, 08:30:00' >"$drive/SLIP.INF"
# A journal with its version line alone, beside an information file that an
# hour step never reads.
printf 'skewadj journal 1\r\n' >"$drive/HOUR.JNL"
# A damaged journal, and an older one kept aside before: the hour step keeps
# it aside in its place and begins a new journal with its whole lines.
{
  printf 'skewadj journal 1\r\n'
  printf 'install 2025-06-01 08:30:00.000 +0 0.000000000000 0.000000000000 0.000000 0 +0\r\n'
  printf 'auto 2025-06-0\0001 09:00:00.000 +2 0.0000\r\n'
  printf 'manual 2025-06-15 10:00:00.000 -12 0.000011574074 0.000000000000 -12.00000 0 +0\r\n'
  printf 'auto 2025-06-1'
} >"$drive/HURT.JNL"
printf 'an older damaged journal\r\n' >"$drive/HURT.BAD"
# A journal the Linux build began, in version 2: DOS goes on with it, its
# own lines in version 1 under the version line as it is.
printf 'skewadj journal 2\r\ninstall 2025-06-01 08:30:00.000 +0 0.000000000000 0.000000000000 0.000000 0 +0 b 5 0 41.5\r\n' >"$drive/LATER.JNL"
# The emulated clock is the host's local time: a zone that puts it near noon
# keeps the whole run on one date. A period begun at noon today is at most an
# hour long at the run: +3 s then is beyond 200 ppm, a setting.
zone=$(noon_zone)
noon="$(TZ="$zone" date +%m/%d/%Y), 12:00:00"
valid_record 0.000011574074 0.25 0.0 "$noon" "$noon" >"$drive/SETTING.INF"
mkdir "$work/inputs"
cp "$drive"/*.INF "$drive"/*.JNL "$drive"/*.BAD "$work/inputs/"

# Each case: its name, then skewadj's arguments.
cases=(
  "usage -?"
  "option -x"
  "count 1 2"
  "install -i"
  "reset -f RESET.INF -r"
  "auto -f AUTO.INF"
  "manual -f MANUAL.INF 12"
  "invalid -f BAD.INF"
  "missing -f NONE.INF"
  "readonly -f RO.INF -r"
  "slip -f SLIP.INF 100000"
  "hour -f HOUR.INF +h"
  "setting -f SETTING.INF 3"
  "damaged -f HURT.INF +h"
  "later -f LATER.INF +h"
)

{
  echo '@echo off'
  index=0
  for entry in "${cases[@]}"; do
    index=$((index + 1))
    echo "REQLOG.COM LOG$index.TXT ERRTO.COM ERR$index.TXT SKEWADJ.COM ${entry#* } >OUT$index.TXT"
    echo "call CODE.BAT CODE$index.TXT"
  done
  echo 'echo done >DONE.TXT'
} | sed 's/$/\r/' >"$drive/TEST.BAT"
code_batch "$drive/CODE.BAT"

chmod 777 "$drive"
chmod 666 "$drive"/*
chmod 444 "$drive/RO.INF"

started=$(date +%s)
run_dosbox "$drive" "$zone" "$work/dosbox.log" 'call TEST.BAT'
finished=$(date +%s)
if [ ! -f "$drive/DONE.TXT" ]; then
  fail "DOSBox did not finish the test batch"
  cat "$work/dosbox.log"
  exit 1
fi
echo "DOSBox run: $((finished - started)) s"

# The Linux build, from a simulated PC started at the second given, with the
# case's input file; its outputs in linux/.
run_linux() {  # start-second name args...
  local start=$1 name=$2
  shift 2
  rm -rf "$work/linux"
  mkdir "$work/linux"
  cp "$work/inputs"/* "$work/linux/"
  chmod 444 "$work/linux/RO.INF"
  (
    cd "$work/linux"
    "$SKEWADJ_SIM" new pc --at "$(TZ="$zone" date -d "@$start" '+%Y-%m-%d %H:%M:%S')" >/dev/null
    rc=0
    SKEWADJ_MACHINE=sim:pc "$SKEWADJ" "$@" >out 2>err || rc=$?
    echo "$rc" >code
    "$SKEWADJ_SIM" log pc >log
  )
}

# A journal of either version without what version 1 does not know: the
# version line's number, the power history, an intent's boot, the rates.
apart_from_power() {  # file
  tr -d '\r' <"$1" | awk '
    NR == 1 && /^skewadj journal [0-9]+$/ { print "skewadj journal"; next }
    NF > 9 {
      op = ($1 == "intent" || $1 == "undone") ? " " (NF == 12 ? $12 : $14) : ""
      line = $1
      for (i = 2; i <= 9; i++) line = line " " $i
      print line op
      next
    }
    { print }'
}

same_file() {  # linux-file dos-file
  case $1 in
    *.jnl | *.JNL) [ "$(apart_from_power "$1")" = "$(apart_from_power "$2")" ] ;;
    *) cmp -s "$1" "$2" ;;
  esac
}

# The file a case leaves, by the name DOS gives it.
dos_file() { echo "$drive/$(echo "$1" | tr '[:lower:]' '[:upper:]')"; }

# The requests of a log, each once however often it was repeated in a row;
# with "setting", only up to the last setting of a clock.
requests() {  # file [setting]
  local text
  text=$(tr -d '\r' <"$1" | sed 's/ \*[0-9]*$//')
  if [ "${2:-}" = setting ]; then
    printf '%s\n' "$text" | awk '/^(1A 0[35]|21 2[BD]) /{last=NR} {line[NR]=$0} END{for(i=1;i<=last;i++) print line[i]}'
  else
    printf '%s\n' "$text"
  fi
}

# Some second of the run must give the Linux build DOS's results, and its
# requests. When the run sets the clocks, the requests are compared up to the
# last setting, and may match at another second than the results: a manual
# correction of 12 s reads the clock after its step, where DOSBox's clock is
# 12 s behind the simulated PC's, which did step. So the seconds tried start
# that much earlier.
same_as_linux() {  # index name file args...
  local index=$1 name=$2 file=$3
  shift 3
  local dos_code sets= results_at= requests_at=
  dos_code=$(tr -d ' \r\n' <"$drive/CODE$index.TXT")
  grep -qE '^(1A 0[35]|21 2[BD]) ' "$drive/LOG$index.TXT" && sets=setting
  # DOS ends its messages' lines in CR LF, Linux in LF: the same text otherwise.
  [ "$(tr -cd '\n' <"$drive/ERR$index.TXT" | wc -c)" -eq "$(grep -c $'\r$' "$drive/ERR$index.TXT")" ] ||
    fail "$name: DOS standard error has a line not ended by CR LF"
  tr -d '\r' <"$drive/ERR$index.TXT" >"$work/dos_err"
  for ((second = started - 16; second <= finished + 2; second++)); do
    run_linux "$second" "$name" "$@"
    local results=yes
    [ "$(cat "$work/linux/code")" = "$dos_code" ] || results=
    cmp -s "$work/linux/out" "$drive/OUT$index.TXT" || results=
    cmp -s "$work/linux/err" "$work/dos_err" || results=
    if [ -n "$file" ]; then
      if [ -e "$work/linux/$file" ]; then
        same_file "$work/linux/$file" "$(dos_file "$file")" || results=
      elif [ -e "$(dos_file "$file")" ]; then
        results=
      fi
    fi
    local same_requests=
    [ "$(requests "$work/linux/log" $sets)" = "$(requests "$drive/LOG$index.TXT" $sets)" ] && same_requests=yes
    if [ -z "$sets" ]; then
      [ -n "$results" ] && [ -n "$same_requests" ] && return 0
    else
      [ -n "$results" ] && results_at=$second
      [ -n "$same_requests" ] && requests_at=$second
      [ -n "$results_at" ] && [ -n "$requests_at" ] && return 0
    fi
  done
  fail "$name: no second of the run gives the Linux build DOS's results and requests (exit $dos_code)"
  echo "--- DOS standard error:"; cat "$drive/ERR$index.TXT"
  [ -n "$file" ] && [ -e "$(dos_file "$file")" ] && { echo "--- DOS file:"; cat "$(dos_file "$file")"; }
  echo "--- DOS requests:"; requests "$drive/LOG$index.TXT"
  echo "--- Linux (last second tried), exit $(cat "$work/linux/code"):"; cat "$work/linux/err"
  [ -n "$file" ] && [ -e "$work/linux/$file" ] && cat "$work/linux/$file"
  requests "$work/linux/log"
  return 0
}

expect_code() {  # index name code
  local got
  got=$(tr -d ' \r\n' <"$drive/CODE$3.TXT" 2>/dev/null || echo none)
  [ "$got" = "$2" ] || fail "$1: exit $got, expected $2"
}

index=0
for entry in "${cases[@]}"; do
  index=$((index + 1))
  name=${entry%% *}
  read -r -a arguments <<<"${entry#* }"
  file=
  case $name in
    install) file=skewadj.inf ;;
    reset) file=RESET.INF ;;
    auto) file=AUTO.INF ;;
    manual) file=MANUAL.INF ;;
    invalid) file=BAD.INF ;;
    readonly) file=RO.INF ;;
    slip) file=SLIP.INF ;;
    hour) file=HOUR.JNL ;;
    setting) file=SETTING.INF ;;
    damaged) file=HURT.JNL ;;
    later) file=LATER.JNL ;;
  esac
  same_as_linux "$index" "$name" "$file" "${arguments[@]}"
done

# What the cases must show whatever the Linux build does.
expect_code usage 1 1
expected=$(usage | sed 's/$/\r/' | od -c)  # DOS's text mode: CR LF
[ "$(od -c <"$drive/ERR1.TXT")" = "$expected" ] || fail "usage: the text differs"
expect_code option 1 2
expect_code count 1 3
expect_code install 0 4
[ -s "$drive/SKEWADJ.INF" ] || fail "install: no SKEWADJ.INF"
expect_code reset 0 5
expect_code auto 0 6
expect_code manual 0 7
grep -q '^1A 03 ' "$drive/LOG7.TXT" && grep -q '^21 2D ' "$drive/LOG7.TXT" ||
  fail "manual: the RTC's time and the DOS time were not both set"
# The journal beside each file, by its 8.3 name; DOS keeps no boot id, so an
# intent there carries none.
tr -d '\r' <"$drive/MANUAL.JNL" | cut -d' ' -f1,4,10- | paste -sd'|' |
  grep -qx 'skewadj|intent +12 - - manual|manual +12' || fail "manual: journal $(cat "$drive/MANUAL.JNL")"
[ "$(grep -c $'\r$' "$drive/MANUAL.JNL")" -eq 3 ] || fail "manual: the journal's lines are not ended by CR LF"
[ "$(tr -d '\r' <"$drive/SKEWADJ.JNL" | cut -d' ' -f1 | paste -sd' ')" = 'skewadj install' ] ||
  fail "install: journal $(cat "$drive/SKEWADJ.JNL" 2>&1)"
expect_code invalid 2 8
cmp -s "$drive/BAD.INF" "$work/inputs/BAD.INF" || fail "invalid: the file changed"
expect_code missing 3 9
[ -e "$drive/NONE.INF" ] && fail "missing: a file was made"
expect_code readonly 3 10
cmp -s "$drive/RO.INF" "$work/inputs/RO.INF" || fail "readonly: the file changed"

expect_code slip 1 11
grep -q "^Improper correction, '100000': whole seconds from -32768 to 32767."$'\r$' "$drive/ERR11.TXT" ||
  fail "slip: $(cat "$drive/ERR11.TXT")"
[ -s "$drive/LOG11.TXT" ] && fail "slip: the clock was asked $(cat "$drive/LOG11.TXT")"
expect_code hour 0 12
# The hour step's requests up to its last setting are compared with the Linux
# build's above; after them comes one date read for the journal's line.
[ "$(requests "$drive/LOG12.TXT" | awk '/^(1A 0[35]|21 2[BD]) /{last=NR} {line[NR]=$0} END{for(i=last+1;i<=NR;i++) print substr(line[i],1,5)}')" = '1A 04' ] ||
  fail "hour: after the settings $(requests "$drive/LOG12.TXT")"
[ "$(tr -d '\r' <"$drive/HOUR.JNL" | sed 1d | cut -d' ' -f1,4-)" = 'hour +3600 - - - 0 +0' ] ||
  fail "hour: journal $(cat "$drive/HOUR.JNL")"
expect_code setting 0 13
tr -d '\r' <"$drive/ERR13.TXT" | grep -qx 'Correction taken as a setting: +3 s would mean a drift beyond 200 ppm; the factor is kept and a new calibration period begins now.' ||
  fail "setting: said $(cat "$drive/ERR13.TXT")"
tr -d '\r' <"$drive/SETTING.JNL" | cut -d' ' -f1,4,10- | paste -sd'|' |
  grep -qx 'skewadj|intent +3 - - setting|setting +3' || fail "setting: journal $(cat "$drive/SETTING.JNL")"

expect_code damaged 0 14
cmp -s "$drive/HURT.BAD" "$work/inputs/HURT.JNL" || fail "damaged: the damaged journal was not kept aside as it was"
tr -d '\r' <"$drive/HURT.JNL" | cut -d' ' -f1,4 | paste -sd'|' | grep -qx 'skewadj|install +0|manual -12|hour +3600' ||
  fail "damaged: journal $(cat "$drive/HURT.JNL")"
tr -d '\r' <"$drive/ERR14.TXT" | grep -qx "Journal 'HURT.JNL' is damaged: kept as 'HURT.BAD', a new one begun." ||
  fail "damaged: said $(cat "$drive/ERR14.TXT")"

expect_code later 0 15
{ tr -d '\r' <"$work/inputs/LATER.JNL" | cut -d' ' -f1,4-; echo 'hour +3600 - - - 0 +0'; } | cmp -s - <(tr -d '\r' <"$drive/LATER.JNL" | cut -d' ' -f1,4-) ||
  fail "later: journal $(cat "$drive/LATER.JNL")"
# Every journal DOS began is version 1's.
for journal in MANUAL SKEWADJ SETTING HOUR HURT; do
  [ "$(head -1 "$drive/$journal.JNL" | tr -d '\r')" = 'skewadj journal 1' ] || fail "$journal.JNL: $(head -1 "$drive/$journal.JNL")"
done

[ "$failures" -eq 0 ] || exit 1
echo "DOSBox test passed"
