#!/usr/bin/env bash
# The DOS release as a DOS user meets it: SKEWADJ.ZIP unpacked into a fresh
# C:\SKEWADJ, then README.TXT's own steps run in DOSBox as it words them.
#
# The steps are read from README.TXT, so that a step changed there changes
# what runs here. An example line indented four spaces and starting with the
# prompt C:\SKEWADJ> is a command typed there; the indented lines right under
# it are what it shows on the standard output. The indented block after the
# line ending "AUTOEXEC.BAT:" is put in C:\AUTOEXEC.BAT and run as at a start.
# Three DOSBox sessions: the commands before that block, the start, and the
# commands after it, some weeks later (the information file's dates are moved
# three weeks back before the start, as the weeks would have moved them).
#
# Checked: the zip's names and bytes, the same zip from the same files, the
# text files as DOS text, every shown output, every program's exit code (0,
# unless the next command tests it with IF ERRORLEVEL, whose shown output then
# checks it), the information file made, run and taught a rate, the exit codes
# README.TXT lists against the README's table, and ERRTO's own messages.
source "$(dirname "$0")/dosbox.sh"
source "$(dirname "$0")/../e2e/lib.sh"
source_dir=$(cd "$TESTS_DIR/.." && pwd)

for tool in dosbox:dosbox unzip:unzip python3:python3; do
  command -v "${tool%%:*}" >/dev/null || { missing dos "${tool#*:}"; exit 77; }
done
make -s -C "$source_dir" -f dos/build.mk release >/dev/null
zip_file=$source_dir/build-dos/SKEWADJ.ZIP

# The archive: the four files by their 8.3 names, the programs as built.
[ "$(unzip -Z1 "$zip_file" | paste -sd' ')" = 'SKEWADJ.COM ERRTO.COM README.TXT LICENSE.TXT' ] ||
  fail "the zip holds $(unzip -Z1 "$zip_file" | paste -sd' ')"
unzip -tq "$zip_file" >/dev/null || fail "unzip -t finds the zip damaged"

# The same files give the same bytes, whatever their own dates.
mkdir "$work/again"
for file in build-dos/SKEWADJ.COM build-dos/ERRTO.COM dos/README.TXT LICENSE; do
  cp "$source_dir/$file" "$work/again/"
done
touch -d '2001-02-03 04:05:06' "$work/again"/*
(cd "$work/again" && python3 "$source_dir/dos/make_release.py" SKEWADJ.ZIP "$source_dir/NEWS" \
  SKEWADJ.COM ERRTO.COM README.TXT LICENSE)
cmp -s "$zip_file" "$work/again/SKEWADJ.ZIP" || fail "a second packing of the same files differs"

drive=$work/c
mkdir -p "$drive/SKEWADJ" "$drive/TEST"
unzip -q "$zip_file" -d "$drive/SKEWADJ"
home=$drive/SKEWADJ
for program in SKEWADJ ERRTO; do
  cmp -s "$home/$program.COM" "$source_dir/build-dos/$program.COM" || fail "$program.COM is not the one built"
done

# DOS text: CR LF on every line, plain ASCII, each line under 80 columns.
for text in README.TXT LICENSE.TXT; do
  [ "$(tr -cd '\n' <"$home/$text" | wc -c)" -eq "$(grep -c $'\r$' "$home/$text")" ] ||
    fail "$text: a line not ended by CR LF"
  LC_ALL=C grep -qn '[^ -~'$'\r'']' "$home/$text" && fail "$text: not plain ASCII: $(LC_ALL=C grep -n '[^ -~'$'\r'']' "$home/$text" | head -1)"
  [ "$(tr -d '\r' <"$home/$text" | awk 'length > 79' | wc -l)" -eq 0 ] || fail "$text: a line of 80 columns or more"
done
[ "$(tr -d '\r' <"$home/LICENSE.TXT")" = "$(cat "$source_dir/LICENSE")" ] || fail "LICENSE.TXT is not the licence"

# README.TXT's steps, one a line: PHASE KIND TEXT, the phase 1 before the
# AUTOEXEC.BAT block and 3 after it, the kind "command", "shows" (a line the
# command above shows) or "autoexec".
readme=$work/readme.txt
tr -d '\r' <"$home/README.TXT" >"$readme"
awk '
  /AUTOEXEC\.BAT:$/ { phase = 2; block = 1; next }
  block == 1 && /^$/ { next }
  block == 1 && /^    / { print "2 autoexec " substr($0, 5); next }
  block == 1 { block = 0; phase = 3 }
  /^    C:\\SKEWADJ>/ { print (phase ? phase : 1) " command " substr($0, 16); shown = 1; next }
  /^    [A-Za-z]:\\[^ ]*>/ { print "0 prompt " $0; next }
  shown && /^    / { print (phase ? phase : 1) " shows " substr($0, 5); next }
  { shown = 0 }
' "$readme" >"$work/steps"
grep -q '^0 ' "$work/steps" && fail "README.TXT types at a prompt other than C:\\SKEWADJ>: $(grep '^0 ' "$work/steps")"
for phase in 1 2 3; do
  grep -q "^$phase " "$work/steps" || fail "README.TXT has no steps of phase $phase"
done
grep -E '^[13] command .*[<>|]' "$work/steps" && fail "README.TXT's commands above redirect: this test cannot follow them"
[ "$failures" -eq 0 ] || exit 1

# A phase's commands as a batch file run in C:\SKEWADJ: each with its
# standard output in OUTn.TXT and its exit code in CODEn.TXT, numbered as in
# the steps file; a command that redirects cannot be followed so.
code_batch "$drive/TEST/CODE.BAT"
steps_batch() {  # phase batch-file extra-line...
  local phase=$1 batch=$2 number=0 kind text
  shift 2
  {
    echo '@echo off'
    echo 'cd \SKEWADJ'
    while read -r step_phase kind text; do
      number=$((number + 1))
      [ "$step_phase" = "$phase" ] && [ "$kind" = command ] || continue
      echo "$text >C:\\TEST\\OUT$number.TXT"
      echo "call C:\\TEST\\CODE.BAT C:\\TEST\\CODE$number.TXT"
    done <"$work/steps"
    [ $# -eq 0 ] || printf '%s\n' "$@"
    echo "echo done >C:\\TEST\\DONE$phase.TXT"
  } | sed 's/$/\r/' >"$batch"
}

# Every command of a phase: its output as shown, its exit code 0 unless the
# next command tests it. The commands of COMMAND.COM leave the code as it
# was, so only programs are held to it.
check_phase() {  # phase
  local number=0 step_phase kind text current= expected= next_tests
  local -a commands=()
  while read -r step_phase kind text; do
    number=$((number + 1))
    [ "$step_phase" = "$1" ] || continue
    if [ "$kind" = command ]; then
      commands+=("$number")
      printf '%s\n' "$text" >"$work/command$number"
      : >"$work/shows$number"
    elif [ "$kind" = shows ]; then
      printf '%s\n' "$text" >>"$work/shows${commands[-1]}"
    fi
  done <"$work/steps"
  local at
  for at in "${!commands[@]}"; do
    number=${commands[$at]}
    text=$(cat "$work/command$number")
    local out="$drive/TEST/OUT$number.TXT"
    [ -f "$out" ] || { fail "'$text' did not run"; continue; }
    [ "$(tr -d '\r' <"$out" | sed 's/ *$//')" = "$(cat "$work/shows$number")" ] ||
      fail "'$text' shows '$(tr -d '\r' <"$out")', README.TXT '$(cat "$work/shows$number")'"
    case ${text%% *} in TYPE | IF | ECHO | CD | DIR | COPY | DEL | MD | REM | SET | PATH) continue ;; esac
    next_tests=
    [ -n "${commands[$((at + 1))]:-}" ] && grep -qi '^IF ERRORLEVEL' "$work/command${commands[$((at + 1))]}" && next_tests=yes
    [ -n "$next_tests" ] || [ "$(tr -d ' \r\n' <"$drive/TEST/CODE$number.TXT")" = 0 ] ||
      fail "'$text' ended with exit code $(tr -d ' \r\n' <"$drive/TEST/CODE$number.TXT")"
  done
}

finished() {  # phase
  [ -f "$drive/TEST/DONE$1.TXT" ] && return 0
  fail "DOSBox did not finish phase $1"
  cat "$work/dosbox$1.log"
  exit 1
}

chmod 777 "$drive" "$drive"/*
chmod 666 "$home"/* "$drive/TEST"/*
zone=$(noon_zone)

# Phase 1: the commands up to AUTOEXEC.BAT, the information file made.
steps_batch 1 "$drive/TEST/STEPS1.BAT"
run_dosbox "$drive" "$zone" "$work/dosbox1.log" 'call C:\TEST\STEPS1.BAT'
finished 1
check_phase 1
info=$home/SKEWADJ.INF
[ -f "$info" ] && [ -f "$home/SKEWADJ.JNL" ] || { fail "no SKEWADJ.INF and SKEWADJ.JNL after the install: $(ls "$home")"; exit 1; }
[ "$(grep -c $'\r$' "$info")" -eq 5 ] || fail "SKEWADJ.INF is not five lines ended by CR LF"

# Three weeks pass: the record's dates, last run and start of the period,
# move back so.
weeks_back() {  # "MM/DD/YYYY, HH:MM:SS"
  local date=${1%%,*} time=${1##*, }
  TZ="$zone" date -d "${date:6:4}-${date:0:2}-${date:3:2} $time 21 days ago" '+%m/%d/%Y, %H:%M:%S'
}
mapfile -t lines < <(tr -d '\r' <"$info")
installed_at=${lines[3]}
lines[3]=$(weeks_back "${lines[3]}")
lines[4]=$(weeks_back "${lines[4]}")
printf '%s\r\n' "${lines[@]}" >"$info"
cp "$info" "$work/aged.inf"

# Phase 2: a start, AUTOEXEC.BAT as README.TXT has it.
grep '^2 autoexec ' "$work/steps" | cut -d' ' -f3- | sed 's/$/\r/' >"$drive/AUTOEXEC.BAT"
chmod 666 "$drive/AUTOEXEC.BAT"
run_dosbox "$drive" "$zone" "$work/dosbox2.log" 'call AUTOEXEC.BAT' 'call C:\TEST\CODE.BAT C:\TEST\BOOT.TXT' \
  'echo done >C:\TEST\DONE2.TXT'
finished 2
[ "$(tr -d ' \r\n' <"$drive/TEST/BOOT.TXT")" = 0 ] || fail "AUTOEXEC.BAT ended with exit code $(cat "$drive/TEST/BOOT.TXT")"
mapfile -t after < <(tr -d '\r' <"$info")
# A run with nothing learned changes only the last run, to now.
[ "${after[*]:0:3}" = "${lines[*]:0:3}" ] && [ "${after[4]}" = "${lines[4]}" ] ||
  fail "the start changed more than the last run: $(cat "$info")"
[ "${after[3]%%,*}" = "${installed_at%%,*}" ] || fail "the start's run is not recorded: last run ${after[3]}"

# Phase 3: the commands after AUTOEXEC.BAT; then ERRTO's own messages, with
# no arguments and with a program not named in full.
steps_batch 3 "$drive/TEST/STEPS3.BAT" \
  'ERRTO.COM >C:\TEST\USAGE.TXT' 'call C:\TEST\CODE.BAT C:\TEST\USAGEC.TXT' \
  'ERRTO.COM C:\TEST\NONE.TXT SKEWADJ -? >C:\TEST\NOTRUN.TXT' 'call C:\TEST\CODE.BAT C:\TEST\NOTRUNC.TXT'
run_dosbox "$drive" "$zone" "$work/dosbox3.log" 'call C:\TEST\STEPS3.BAT'
finished 3
check_phase 3
factor=$(tr -d '\r' <"$info" | sed -n 1p | tr -d ' ')
awk -v factor="$factor" 'BEGIN { exit !(factor + 0 != 0) }' || fail "the correction taught no rate: $(cat "$info")"

[ "$(tr -d '\r' <"$drive/TEST/USAGE.TXT" | head -1)" = "$(grep -m1 '^    ERRTO FILE' "$readme" | sed 's/^ *//')" ] ||
  fail "ERRTO's usage is not README.TXT's: $(cat "$drive/TEST/USAGE.TXT")"
[ "$(tr -d ' \r\n' <"$drive/TEST/USAGEC.TXT")" = 6 ] || fail "ERRTO without arguments: exit $(cat "$drive/TEST/USAGEC.TXT")"
[ "$(tr -d '\r' <"$drive/TEST/NOTRUN.TXT")" = 'ERRTO: cannot run SKEWADJ; name it in full, with its .COM or .EXE.' ] ||
  fail "ERRTO with a program not found said: $(cat "$drive/TEST/NOTRUN.TXT")"
[ "$(tr -d ' \r\n' <"$drive/TEST/NOTRUNC.TXT")" = 6 ] || fail "ERRTO with a program not found: exit $(cat "$drive/TEST/NOTRUNC.TXT")"

# The exit codes README.TXT lists are the README's.
listed=$(awk '/^EXIT CODES$/ { on = 1; next } on && /^[A-Z][A-Z :]+$/ { on = 0 } on && /^    [0-9]  / { print $1 }' "$readme" | paste -sd' ')
documented=$(grep -E '^\| [0-9] \|' "$source_dir/README.md" | cut -d' ' -f2 | paste -sd' ')
[ -n "$listed" ] && [ "$listed" = "$documented" ] || fail "README.TXT lists exit codes '$listed', the README '$documented'"

[ "$failures" -eq 0 ] || exit 1
echo "DOS release test passed"
