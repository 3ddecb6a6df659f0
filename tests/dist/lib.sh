# Shared by the checks of what is installed: a work directory, the failure
# count, and the skip of a check whose tools this machine lacks.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

SKIP=77
# CI installs every tool these checks use, so there a missing one is a fault.
unavailable() {
  if [ "${CI:-}" = true ]; then
    echo "$1; it must be installed in CI" >&2
    exit 1
  fi
  echo "SKIPPED: $1" >&2
  exit $SKIP
}

need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || unavailable "$tool is not installed"
  done
}
