# What a test needs from outside the tree. `make test` installs and fetches
# all of it before any test starts (the lists are in the top Makefile); a test
# never installs anything. A test that lacks something fails, naming the
# package, unless SKEWADJ_TEST_SKIP (names separated by commas) names the
# group of tests it belongs to: only then is it skipped, and it says so.

# Where the packages fetched but not installed are unpacked, one folder each.
SKEWADJ_TEST_DEPS=${SKEWADJ_TEST_DEPS:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build-test-deps}

# cannot_run GROUP REASON: fails the test for REASON; when the skip of GROUP
# is asked for, says so and returns, for the caller to skip.
cannot_run() {
  if [[ ",${SKEWADJ_TEST_SKIP:-}," == *",$1,"* ]]; then
    echo "SKIPPED ($1 in SKEWADJ_TEST_SKIP): $2" >&2
    return 0
  fi
  echo "FAIL: $2 (SKEWADJ_TEST_SKIP=$1 skips this)" >&2
  exit 1
}

# missing GROUP PACKAGE: cannot_run for want of PACKAGE.
missing() {
  cannot_run "$1" "needs package $2, which make test installs"
}

# installed PACKAGE: whether dpkg has PACKAGE installed.
installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# fetched PACKAGE: the folder PACKAGE was unpacked into, when it was.
fetched() {
  [ -d "$SKEWADJ_TEST_DEPS/$1" ] && printf '%s\n' "$SKEWADJ_TEST_DEPS/$1"
}

# needs_strace: whether strace is here and may trace (ptrace permitted);
# otherwise cannot_run, and the caller skips only when that returns.
needs_strace() {
  if ! command -v strace >/dev/null; then
    missing strace strace
    return 1
  fi
  if ! strace -f -qq -o /dev/null true 2>/dev/null; then
    cannot_run strace "strace cannot trace here (ptrace is not permitted)"
    return 1
  fi
}
