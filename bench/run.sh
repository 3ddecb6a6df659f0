#!/usr/bin/env bash
# Runs the text-engine benchmark built by preset bench (make bench builds it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/build-bench/bench/skewadj_bench" --benchmark_min_time=0.3 --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true "$@"
