#!/usr/bin/env bash
# What the simulated PC's saves cost an automatic run that steps the clocks:
# the run's time, and the window in which a kill or a power cut leaves the
# RTC stepped while the information file does not yet hold the step.
#   bash bench/sim_saves.sh [BUILD_DIR] [RUNS]
# Times the runs on their own, each against a bare `skewadj-sim show`, then
# times each one's system calls with strace. The state lives in a scratch
# directory under TMPDIR (or /tmp): a memory file system there makes the
# syncs free and leaves the program's own work. Each run starts from the same
# state, put back in place and synced beforehand, as a PC's state file is
# found by its next run: both slots on the disk, the saves overwriting them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export SKEWADJ_MACHINE=sim:$work/pc
echo "state on $(stat -f -c %T "$work") ($work), load average $(cut -d' ' -f1-3 /proc/loadavg)"

# One day at 0.001 s a second earns 86 s: the RTC's time and the DOS time are set.
"$build/skewadj-sim" new template --at '1993-04-02 10:00:00.500'
# A save fills slot 1, as any PC's state after its first run.
"$build/skewadj-sim" advance template 0ms
printf '%s\r\n' '   0.001000000000000' '      0.000000000000' '            0.000000' \
  '04/01/1993, 10:00:01' '04/01/1993, 10:00:01' >template.inf

cp template pc
fresh() {
  dd if=template of=pc conv=notrunc status=none
  truncate -s "$(stat -c %s template)" pc
  cp template.inf skewadj.inf
  sync pc skewadj.inf .
}

# median and mean of the numbers on stdin, in microseconds
summary() { sort -n | awk '{ v[NR] = $1; t += $1 } END { printf "median %.0f us, mean %.0f us (%d runs)\n", v[int((NR + 1) / 2)], t / NR, NR }'; }

# Each run is followed by a bare show of the state it left, the reading of a
# state with no request made of it: the ratio of their medians is the cost
# of the run's requests and saves against a process that only reads.
for _ in $(seq "$runs"); do
  fresh
  start=$EPOCHREALTIME
  "$build/skewadj"
  end=$EPOCHREALTIME
  "$build/skewadj-sim" show pc >/dev/null
  shown=$EPOCHREALTIME
  echo "$start $end $shown" | awk '{ printf "%.0f %.0f\n", ($2 - $1) * 1e6, ($3 - $2) * 1e6 }'
done >times
cut -d' ' -f1 times | summary | sed 's/^/run time: /'
cut -d' ' -f2 times | summary | sed 's/^/bare show: /'
paste <(cut -d' ' -f1 times | sort -n) <(cut -d' ' -f2 times | sort -n) |
  awk '{ run[NR] = $1; show[NR] = $2 } END { m = int((NR + 1) / 2); printf "run / show, medians: %.2f\n", run[m] / show[m] }'

echo "load average after the runs $(cut -d' ' -f1-3 /proc/loadavg)"

command -v strace >/dev/null || { echo "window: strace is missing"; exit 0; }
# The step is made when the first write of a slot puts the state holding
# 03h in the file (a kill), or when the data sync after it ends (a power
# cut); it is recorded when the information file's write (a kill), or its
# fsync (a power cut), returns. strace slows every call it traces, so the figures are
# upper bounds.
for _ in $(seq "$runs"); do
  fresh
  strace -qq -f --seccomp-bpf -ttt -T -e trace=pwrite64,fdatasync,fsync,write -o trace "$build/skewadj"
  sed -E 's/^[0-9]+ +//' trace | awk '
    function ends(line) { match(line, /<[0-9.]+>$/); return $1 + substr(line, RSTART + 1, RLENGTH - 2) }
    /pwrite64\(/ && !stepped { stepped = ends($0); next }
    stepped && /fdatasync\(/ && !synced { synced = ends($0); next }
    stepped && /write\(3, "   / { written = ends($0); next }
    written && /fsync\(3\)/ { recorded = ends($0); exit }
    END { printf "%.0f %.0f\n", (written - stepped) * 1e6, (recorded - synced) * 1e6 }
  '
done >windows
cut -d' ' -f1 windows | summary | sed 's/^/window for a kill: /'
cut -d' ' -f2 windows | summary | sed 's/^/window for a power cut: /'
