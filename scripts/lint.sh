#!/usr/bin/env bash
# Static analysis, run by `make lint`: the layers' includes
# (scripts/check-includes.sh), the design page's citations of the code
# (scripts/check-design-citations.sh), clang-tidy (its checks and the reasons
# for those left out are in .clang-tidy) over src/ and tools/, and cppcheck
# over src/, tools/, tests/, bench/ and dos/. Prints every finding, then one
# line per check; exits 1 when any found anything. JOBS files are checked at
# a time (default: the number of CPUs).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}
cd "$root"
for tool in clang-tidy cppcheck; do
  command -v "$tool" >/dev/null || { echo "lint: $tool is not installed (make lint installs it)" >&2; exit 1; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

# The include graph against the layers docs/design.md states.
bash scripts/check-includes.sh || status=1
# Each bound and rule docs/design.md cites, there in the file it names.
bash scripts/check-design-citations.sh || status=1

# clang-tidy reads each file's flags from the compile commands of the default
# preset; configuring is enough, nothing is built. The tests are left to
# cppcheck and the sanitizer build: GoogleTest's macros expand to code that
# most of these checks object to.
cmake --preset default >/dev/null
find src tools -name '*.cpp' | sort >"$scratch/files"
xargs -P "$jobs" -I{} sh -c 'clang-tidy -p build --quiet "$1" >"$2/$(echo "$1" | tr / _).tidy" 2>&1 || true' \
  _ {} "$scratch" <"$scratch/files"
: >"$scratch/tidy"
for output in "$scratch"/*.tidy; do
  grep -v -E '^[0-9]+ (warnings?|errors?)( and [0-9]+ errors?)? generated\.$' "$output" >>"$scratch/tidy" || true
done
tidy_findings=$(grep -c -E '^[^ ].*:[0-9]+:[0-9]+: (warning|error): ' "$scratch/tidy" || true)
cat "$scratch/tidy"
file_count=$(wc -l <"$scratch/files")
if [ "$tidy_findings" -eq 0 ]; then
  echo "lint: clang-tidy: $file_count files, clean"
else
  echo "lint: clang-tidy: $file_count files, $tidy_findings findings"
  status=1
fi

# cppcheck, with the reasons for what it is told to leave alone:
# - useStlAlgorithm: the system's own code stays compilable freestanding for
#   DOS, without <algorithm>; a plain loop is its form throughout.
# - constParameterCallback in bench/: Google Benchmark calls each benchmark
#   with a non-const State&.
# - missingIncludeSystem: the system headers are not analysed, only ours.
cppcheck_status=0
cppcheck -q -j "$jobs" --std=c++20 --language=c++ --library=posix --library=googletest \
  --enable=warning,style,performance,portability --inline-suppr --error-exitcode=1 \
  -I src -I tests -I dos --suppress=missingIncludeSystem --suppress=useStlAlgorithm \
  --suppress='constParameterCallback:bench/*' \
  --template='{file}:{line}: {severity}: {message} [{id}]' src tools tests bench dos 2>"$scratch/cppcheck" ||
  cppcheck_status=$?
cat "$scratch/cppcheck"
cppcheck_findings=$(grep -c -E '^[^ ].*:[0-9]+: [a-z]+: ' "$scratch/cppcheck" || true)
if [ "$cppcheck_status" -eq 0 ] && [ "$cppcheck_findings" -eq 0 ]; then
  echo "lint: cppcheck: src tools tests bench dos, clean"
else
  echo "lint: cppcheck: src tools tests bench dos, $cppcheck_findings findings (exit $cppcheck_status)"
  status=1
fi
exit $status
