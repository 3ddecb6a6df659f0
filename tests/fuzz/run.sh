#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz) and runs each for a bounded
# time from its seed corpus: FUZZ_SECONDS each when given (make fuzz),
# otherwise the seconds listed below, about two minutes in all (make test).
# New inputs go to a scratch directory, so the seeds in the repository stay
# as they are; a crash stops the run and leaves its input in the scratch
# directory, named by the fuzzer. The targets' own output is silenced; the
# sanitizers' reports and the fuzzer's are not.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
# target:seconds[:longest input]; an information file may be longer than the
# stream's buffer of 1024 bytes.
targets=(
    fuzz_double_to_text:14 fuzz_text_to_double:14 fuzz_format_output:14 fuzz_scan_input:14 fuzz_scan_differential:14
    fuzz_inf_file:20:4096 fuzz_journal:20:4096 fuzz_journal_read:20:4096 fuzz_sim_state:20 fuzz_command_line:10 fuzz_sim_arguments:10
)

cd "$root"
cmake --preset fuzz >/dev/null
cmake --build build-fuzz -j8 --target fuzz_targets >/dev/null

scratch=$(mktemp -d)
# The runs sync every file they write: on a memory file system that is free.
base=${TMPDIR:-/tmp}
if [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; fi
work=$(mktemp -d "$base/skewadj-fuzz-work.XXXXXX")
trap 'rm -rf "$work"' EXIT
for entry in "${targets[@]}"; do
    IFS=: read -r target listed_seconds longest <<<"$entry"
    seconds=${FUZZ_SECONDS:-$listed_seconds}
    mkdir -p "$scratch/$target"
    echo "fuzz: $target for ${seconds}s"
    if ! TMPDIR=$work "build-fuzz/tests/fuzz/$target" -max_total_time="$seconds" -max_len="${longest:-512}" -print_final_stats=0 \
        -close_fd_mask=3 -artifact_prefix="$scratch/$target/" "$scratch/$target" "tests/fuzz/corpus/$target" \
        >"$scratch/$target.log" 2>&1; then
        tail -n 40 "$scratch/$target.log"
        echo "fuzz: $target failed; input kept in $scratch/$target/" >&2
        exit 1
    fi
    grep -E '^#[0-9]+.*DONE' "$scratch/$target.log" || tail -n 1 "$scratch/$target.log"
done
rm -rf "$scratch"
