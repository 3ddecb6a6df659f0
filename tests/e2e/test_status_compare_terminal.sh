#!/usr/bin/env bash
# skewadj-status --compare in a terminal, as a user holds the dialogue: the
# prompt shows before anything is typed, a line arrives at Enter, and the
# result shows on the same screen. tmux plays the terminal and the user.

# tmux needs pseudo-terminals. A chroot whose /dev is bound without the
# devpts mount below it has none; as root the test then runs in a mount
# namespace of its own, with a devpts instance of its own that nothing
# outside it sees. A chroot's root is no mount point, so only /dev is made
# private, before anything is mounted on it.
if [ -z "${SKEWADJ_OWN_DEVPTS:-}" ] && [ "$(id -u)" = 0 ] && ! script -qc true /dev/null </dev/null >/dev/null 2>&1; then
  SKEWADJ_OWN_DEVPTS=1 exec unshare --mount --propagation unchanged -- bash -c \
    'mount --make-rprivate /dev && mount -t devpts -o newinstance,ptmxmode=0666 devpts /dev/pts &&
     mount --bind /dev/pts/ptmx /dev/ptmx && exec bash "$@"' bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
STATUS=${SKEWADJ_STATUS:-$(dirname "$SKEWADJ_SIM")/skewadj-status}
if ! command -v tmux >/dev/null; then
  missing terminal tmux
  exit 77
fi
socket=$work/tmux.socket
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

screen() { tmux -S "$socket" capture-pane -p -t compare; }
# Waits up to 20 s for the screen to hold as many lines as given (default 1)
# that match the pattern. The screen keeps no blanks at the ends of lines.
wait_for() {
  local tries=0
  until [ "$(screen | grep -c -- "$1")" -ge "${2:-1}" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 200 ] || { fail "no '$1' on the screen:"; screen; return 1; }
    sleep 0.1
  done
}

# pc: an information file a week into its period, its factor 1 ppm and the
# seconds applied since such that it expects the RTC 3.6 s slow; far: no
# file, nothing learned, and the time must be typed.
"$SKEWADJ_SIM" new pc --at "2026-05-01 08:00:00.000" --offset -3.6
record '      0.000001000000' '      0.000000000000' '           -2.995200' '04/24/2026, 08:00:00' \
  '04/24/2026, 08:00:00' >skewadj.inf
"$SKEWADJ_SIM" new far --at "2026-05-01 08:15:00.000" --offset 25
script=$work/session.sh
cat >"$script" <<SESSION
SKEWADJ_MACHINE=sim:$work/pc "$STATUS" --compare
echo "exit \$?"
SKEWADJ_MACHINE=sim:$work/far "$STATUS" -f "my pc.inf" --compare
echo "exit \$?"
SKEWADJ_MACHINE=sim:$work/pc "$STATUS" --compare
echo "exit \$?"
sleep 600
SESSION
tmux -f /dev/null -S "$socket" new-session -d -s compare -x 100 -y 60 "bash $script"

# A bare Enter, after a line that is no time.
wait_for '^>$'
tmux -S "$socket" send-keys -t compare "eight" Enter
wait_for '^Not a time of day'
tmux -S "$socket" send-keys -t compare Enter
wait_for '^exit 0$'
screen | grep -qx 'offset:     -3.6 s, the RTC is slow' && screen | grep -qx 'correction: skewadj 4' ||
  fail "Enter at a whole minute: $(screen)"
# Nothing learned to tell the minute by: the typed time, then the command
# with the file.
wait_for '^>$' 2
tmux -S "$socket" send-keys -t compare Enter
wait_for '^tell which whole minute the reference showed'
tmux -S "$socket" send-keys -t compare "8:15:01"
wait_for '^> 8:15:01$'
tmux -S "$socket" send-keys -t compare Enter
wait_for "^correction: skewadj -f 'my pc.inf' -25$"
screen | grep -qx 'offset:     +25.0 s, the RTC is fast' || fail "typed time: $(screen)"
# The end of the input, typed as a user types it.
wait_for '^exit 0$' 2
wait_for '^>$' 3
tmux -S "$socket" send-keys -t compare C-d
wait_for '^exit 1$'
screen | grep -qx 'No comparison was made: the input ended.' || fail "Ctrl-D: $(screen)"

[ "$failures" -eq 0 ]
