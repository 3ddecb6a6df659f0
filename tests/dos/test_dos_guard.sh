#!/usr/bin/env bash
# The DOS build refuses what the system's code must not use: a hosted header,
# the heap, a C library conversion, a 64-bit division. Each probe is built as
# the program's sources are, and must fail for its own reason; a clean probe
# must build, so that a failure is the guard's and not the probe's.
source "$(dirname "$0")/../e2e/lib.sh"
source_dir=$(cd "$TESTS_DIR/.." && pwd)

probe() {  # name expected-message source-text: builds it; rc and log
  printf '%s\n' "$3" >"$work/$1.cpp"
  rc=0
  make -s -C "$source_dir" -f dos/build.mk probe OUT="$work/out-$1" PROBE="$work/$1.cpp" \
    >"$work/$1.log" 2>&1 || rc=$?
}

refused() {  # name expected-message source-text
  probe "$@"
  if [ "$rc" -eq 0 ]; then
    fail "$1: the DOS build took it"
  elif ! grep -q -- "$2" "$work/$1.log"; then
    fail "$1: refused, but not with '$2'"
    cat "$work/$1.log"
  fi
}

entry='extern "C" [[noreturn]] void dos_main() { for (;;) {} }'

probe clean "" "#include <cstdint>
#include <cstdarg>
#include <cstddef>
std::uint32_t half(std::uint32_t value) { return value / 2u; }
$entry"
[ "$rc" -eq 0 ] || { fail "clean: a clean probe does not build"; cat "$work/clean.log"; }

refused header "'cstdio' file not found" "#include <cstdio>
$entry"
refused string_header "'string' file not found" "#include <string>
$entry"
refused new "poisoned" "int* make() { return new int(1); }
$entry"
refused malloc "poisoned" "extern \"C\" void* malloc(unsigned);
void* take() { return malloc(4); }
$entry"
refused strtod "poisoned" "extern \"C\" double strtod(const char*, char**);
double number(const char* text) { return strtod(text, nullptr); }
$entry"
refused sprintf "poisoned" "extern \"C\" int sprintf(char*, const char*, ...);
int text(char* out) { return sprintf(out, \"%d\", 1); }
$entry"
refused division "undefined symbol: __udivdi3" "volatile unsigned long long value = 12345;
extern \"C\" [[noreturn]] void dos_main() { value = value / 10u; for (;;) {} }"

[ "$failures" -eq 0 ] || exit 1
echo "DOS guard test passed"
