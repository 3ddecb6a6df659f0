# What the lint checks' tests share: a scratch folder, and expect, which runs
# the check named by $check on a tree and compares its exit code and its
# output whole. Sourced after setting check.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() {  # name expected-exit expected-output tree
  local name=$1 code=$2 expected=$3 tree=$4 rc=0
  bash "$check" "$tree" >"$work/out" 2>&1 || rc=$?
  if [ "$rc" -ne "$code" ] || ! diff <(printf '%s\n' "$expected") "$work/out" >"$work/diff"; then
    echo "FAIL: $name: exit $rc (want $code)"
    cat "$work/diff"
    failures=$((failures + 1))
  fi
}

# The tally: exits 1 naming how many cases failed, else says what passed.
finish() {
  [ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
  echo "$1: all cases pass"
}
