#!/usr/bin/env bash
# Runs the text-engine benchmark built by preset bench (make bench builds it).
# The repetitions of all the benchmarks are taken in a random order, so that
# the other work of a shared machine falls on both sides of each pair alike;
# the medians stand for each benchmark.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/build-bench/bench/skewadj_bench" --benchmark_min_time=0.1 --benchmark_repetitions=15 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true "$@"
