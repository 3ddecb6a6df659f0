#!/usr/bin/env bash
# What the program does so far, on a simulated PC.
set -u
cd "$(dirname "$0")/.."
export SKEWADJ_MACHINE=sim:demo/work/pc
echo "skewadj -? writes its usage text to the standard error stream:"
build/skewadj -?
echo "(exit code $?)"
echo
echo "Still missing: the simulated PC, the text engines and drift correction."
