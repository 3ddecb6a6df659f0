# Shared by the DOSBox tests: a batch file that notes an exit code, and one
# headless DOSBox session with drive C on a host folder.
#
# DOSBox's own exit status proves nothing (a crash can end it with 0): only
# the files the DOS side writes count, the last of them written after all
# the rest.

# code_batch FILE: writes FILE, a batch file that writes the exit code of the
# program run before it (0 to 5, or 6 for 6 and above) into the file its one
# argument names. A redirection on an IF line makes its file even when the
# test fails, so each outcome writes by a jump of its own.
code_batch() {
  {
    echo '@echo off'
    for code in 6 5 4 3 2 1; do echo "if errorlevel $code goto code$code"; done
    echo 'echo 0 >%1'
    echo 'goto end'
    for code in 6 5 4 3 2 1; do printf ':code%s\necho %s >%%1\ngoto end\n' "$code" "$code"; done
    echo ':end'
  } | sed 's/$/\r/' >"$1"
}

# run_dosbox DRIVE ZONE LOG COMMAND...: mounts DRIVE as C:, runs the DOS
# commands given, one a line, then leaves. DOSBox's clock is the host's local
# time, in ZONE here. It runs unprivileged, so that a file without write
# permission is one its DOS cannot open for writing, as DOS refuses a
# read-only file.
run_dosbox() {
  local drive=$1 zone=$2 log=$3 conf
  shift 3
  conf=$(dirname "$drive")/dosbox.conf
  {
    printf '%s\n' '[sdl]' 'output=surface' '[cpu]' 'core=normal' 'cycles=max' '[mixer]' 'nosound=true' \
      '[speaker]' 'pcspeaker=false' '[autoexec]' "mount c $drive" 'c:'
    printf '%s\n' "$@"
    echo exit
  } >"$conf"
  chmod 755 "$(dirname "$drive")"
  HOME=$(dirname "$drive") TZ="$zone" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout 120 setpriv --reuid=65534 --regid=65534 --clear-groups \
    dosbox -conf "$conf" >"$log" 2>&1 || true
}

# noon_zone: a zone that puts the emulated clock near noon, so that a run
# stays on one date.
noon_zone() {
  local utc_hour
  utc_hour=$((10#$(date -u +%H)))
  echo "DOS$((utc_hour - 12))"
}
