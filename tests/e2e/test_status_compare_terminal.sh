#!/usr/bin/env bash
# skewadj-status --compare in a terminal, as a user holds the dialogue: the
# prompt shows before anything is typed, a line arrives at Enter, and the
# result shows on the same screen. tmux plays the terminal and the user.
source "$(dirname "$0")/lib.sh"
STATUS=${SKEWADJ_STATUS:-$(dirname "$SKEWADJ_SIM")/skewadj-status}
command -v tmux >/dev/null || { echo "FAIL: tmux is missing (Debian package tmux)"; exit 1; }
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

"$SKEWADJ_SIM" new pc --at "2026-05-01 08:00:00.000" --offset -3.6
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
# Too far from a minute: the typed time, then the command with the file.
wait_for '^>$' 2
tmux -S "$socket" send-keys -t compare Enter
wait_for '^which minute the reference showed'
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
