#!/usr/bin/env bash
# Builds the project as a distribution packages it and runs its tests: GCC
# and clang, each a plain Release build and one with the distribution's
# hardening flags, all without -Werror. The four builds run side by side in
# scratch directories, sharing JOBS build jobs (default: the number of CPUs).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
jobs=${JOBS:-$(nproc)}
each=$(( (jobs + 3) / 4 ))
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# What a Debian package build passes: dpkg-buildflags with every hardening
# feature. CMake reads no CPPFLAGS, so the preprocessor's flags go with the
# compiler's. Debian 12's dpkg does not yet add -fcf-protection; later ones do.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
hardened_cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
hardened_ldflags=$(dpkg-buildflags --get LDFLAGS)
case "$(uname -m)" in
  x86_64 | i?86) [[ $hardened_cxxflags == *-fcf-protection* ]] || hardened_cxxflags+=" -fcf-protection" ;;
esac

run_tests() {
  if command -v setpriv >/dev/null; then
    (cd "$1" && setpriv --bounding-set -sys_time ctest -j"$each" -LE vm --output-on-failure)
  else
    (cd "$1" && ctest -j"$each" -LE vm --output-on-failure)
  fi
}

# A hardened build must carry what the flags promise: read-only relocations
# resolved at start-up, the stack guard, and the checking variants of the C
# library's string functions.
check_hardened_link() {
  local binary headers dynamic symbols
  for binary in "$1/skewadj" "$1/skewadj-sim"; do
    headers=$(readelf -lW "$binary") && dynamic=$(readelf -dW "$binary") && symbols=$(readelf --dyn-syms -W "$binary") ||
      return 1
    grep -q GNU_RELRO <<<"$headers" || { echo "$binary: no RELRO segment"; return 1; }
    grep -Eq 'BIND_NOW|FLAGS.*NOW' <<<"$dynamic" || { echo "$binary: not bound at start-up"; return 1; }
    grep -q __stack_chk_fail <<<"$symbols" || { echo "$binary: no stack protector"; return 1; }
    grep -Eq '__[a-z]+_chk' <<<"$symbols" || { echo "$binary: not fortified"; return 1; }
  done
}

one_build() {
  local compiler=$1 flavour=$2 dir="$scratch/$1-$2"
  local -a configure=(-S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$compiler")
  if [ "$flavour" = hardened ]; then
    configure+=(-DCMAKE_CXX_FLAGS="$hardened_cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$hardened_ldflags")
  fi
  cmake "${configure[@]}" &&
    cmake --build "$dir" -j"$each" &&
    run_tests "$dir" &&
    if [ "$flavour" = hardened ]; then check_hardened_link "$dir"; fi
}

started=$SECONDS
names=()
pids=()
for compiler in g++ clang++; do
  for flavour in release hardened; do
    name="$compiler-$flavour"
    one_build "$compiler" "$flavour" >"$scratch/$name.log" 2>&1 &
    names+=("$name")
    pids+=($!)
  done
done

failed=0
for index in "${!pids[@]}"; do
  name=${names[$index]}
  if wait "${pids[$index]}"; then
    summary=$(grep -E 'tests passed' "$scratch/$name.log" | tail -n 1)
    warnings=$(grep -c 'warning:' "$scratch/$name.log" || true)
    echo "packager build $name: $summary; $warnings compiler warnings"
    grep 'warning:' "$scratch/$name.log" | sort -u | head -n 20 || true
  else
    echo "packager build $name: FAILED" >&2
    tail -n 60 "$scratch/$name.log" >&2
    failed=1
  fi
done
echo "packager builds: $((SECONDS - started)) s"
exit $failed
