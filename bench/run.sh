#!/usr/bin/env bash
# Runs the text-engine benchmark built by preset bench (make bench builds it).
# The repetitions of all the benchmarks are taken in a random order, so that
# the other work of a shared machine falls on both sides of each pair alike;
# the medians stand for each benchmark. The last table holds the three
# figures the engines are held to; the load average before and after says how
# quiet the machine was (pin the run to one core at high priority, e.g.
# nice -n -20 taskset -c 13 bash bench/run.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "load average before: $(load)"
"$root/build-bench/bench/skewadj_bench" --benchmark_min_time=0.1 --benchmark_repetitions=15 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true "$@"
echo "load average after: $(load)"
