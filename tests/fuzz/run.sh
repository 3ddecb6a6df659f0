#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz) and runs each for a bounded
# time from its seed corpus. New inputs go to a scratch directory, so the
# seeds in the repository stay as they are; a crash stops the run and leaves
# its input in the scratch directory, named by the fuzzer.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
seconds_each=${FUZZ_SECONDS:-14}
targets=(fuzz_double_to_text fuzz_text_to_double fuzz_format_output fuzz_scan_input)

cd "$root"
cmake --preset fuzz >/dev/null
cmake --build build-fuzz -j8 --target fuzz_targets >/dev/null

scratch=$(mktemp -d)
for target in "${targets[@]}"; do
    mkdir -p "$scratch/$target"
    echo "fuzz: $target for ${seconds_each}s"
    if ! "build-fuzz/tests/fuzz/$target" -max_total_time="$seconds_each" -max_len=512 -print_final_stats=0 \
        -artifact_prefix="$scratch/$target/" "$scratch/$target" "tests/fuzz/corpus/$target" \
        >"$scratch/$target.log" 2>&1; then
        tail -n 40 "$scratch/$target.log"
        echo "fuzz: $target failed; input kept in $scratch/$target/" >&2
        exit 1
    fi
    grep -E '^#[0-9]+.*DONE' "$scratch/$target.log" || tail -n 1 "$scratch/$target.log"
done
rm -rf "$scratch"
