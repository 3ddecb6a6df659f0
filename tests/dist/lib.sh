# Shared by the checks of what is installed: a work directory, the failure
# count, and the failure of a check whose tools this machine lacks.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# shellcheck source=../support/needs.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/needs.sh"

# need PACKAGE COMMAND...: the check cannot run without the commands of
# PACKAGE; the group to skip, should it be wanted, is dist.
need() {
  local package=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { missing dist "$package"; exit 77; }
  done
}
