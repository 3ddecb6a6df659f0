#!/usr/bin/env bash
# scripts/ensure-packages.sh while another program holds apt's lock: it
# says once that it waits, runs apt-get only once the lock is free, and gives
# up at once, saying why, when the wait allowed is over; every apt-get it runs
# also waits for dpkg's lock itself. apt-get, dpkg-query and sudo are stand-ins
# that write down how they were called, and the lock is a file of the test's
# own (SKEWADJ_APT_LOCKS), held by flock: nothing of this machine's apt is
# touched.
# Usage: apt_lock.sh SOURCE_DIR BINARY_DIR
source "$(dirname "$0")/lib.sh"
src=$1
need util-linux flock

mkdir "$work/bin"
cat >"$work/bin/apt-get" <<'EOF'
#!/bin/sh
echo "$*" >>"$APT_CALLS"
EOF
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin"/*
export PATH=$work/bin:$PATH APT_CALLS=$work/calls SKEWADJ_APT_LOCKS="$work/lock $work/other-lock"
: >"$work/lock"
ensure=("$src/scripts/ensure-packages.sh" skewadj-test-package)

# The calls of apt-get, each with its wait for dpkg's lock as a mark.
calls() { sed -E 's/^-o DPkg::Lock::Timeout=[0-9]+ /[waits] /' "$APT_CALLS"; }
want_calls() { printf '%s\n' '[waits] update -qq' '[waits] install -y -qq --no-install-recommends skewadj-test-package'; }

# The lock free: both calls, and nothing said of a lock.
: >"$APT_CALLS"
"${ensure[@]}" 2>"$work/err" || fail "with the lock free: exit $?, $(cat "$work/err")"
want_calls | cmp -s - <(calls) || fail "with the lock free, apt-get was called: $(cat "$APT_CALLS")"
! grep -qi lock "$work/err" || fail "with the lock free: $(cat "$work/err")"

# hold: flock holds the lock until the test writes to the fifo release.
hold() {
  rm -f "$work/ready" "$work/release"
  mkfifo "$work/ready" "$work/release"
  flock -x "$work/lock" -c "echo held >'$work/ready'; read -r _ <'$work/release'" &
  holder=$!
  read -r _ <"$work/ready"
}

# The lock held, then let go: the wait is said once, no apt-get runs while
# the lock is held, and both run after it.
hold
: >"$APT_CALLS"
mkfifo "$work/said"
SKEWADJ_APT_LOCK_WAIT=600 "${ensure[@]}" 2>"$work/said" &
ensure_pid=$!
exec 3<"$work/said"
read -r -t 120 first <&3 || first=
read -r -t 120 second <&3 || second=
[ "$first" = "Updating the package lists for skewadj-test-package" ] || fail "the lock held: first said '$first'"
[ "$second" = "Waiting up to 600 s for apt's lock, held by process $holder (flock)" ] ||
  fail "the lock held: then said '$second'"
[ ! -s "$APT_CALLS" ] || fail "apt-get ran while the lock was held: $(cat "$APT_CALLS")"
echo go >"$work/release"
wait "$holder"
rc=0
wait "$ensure_pid" || rc=$?
rest=$(cat <&3)
exec 3<&-
[ "$rc" -eq 0 ] || fail "after the lock was let go: exit $rc, $rest"
[ "$rest" = "Installing skewadj-test-package" ] || fail "after the lock was let go, it said: $rest"
want_calls | cmp -s - <(calls) || fail "after the lock was let go, apt-get was called: $(cat "$APT_CALLS")"

# The wait allowed over: it gives up at once, saying who holds the lock.
hold
: >"$APT_CALLS"
rc=0
SKEWADJ_APT_LOCK_WAIT=0 "${ensure[@]}" 2>"$work/err" || rc=$?
echo go >"$work/release"
wait "$holder"
[ "$rc" -ne 0 ] || fail "with no wait allowed: exit 0"
grep -qx "apt's lock is still held by process $holder (flock) after 0 s: try again once it is done (SKEWADJ_APT_LOCK_WAIT sets the wait)" \
  "$work/err" || fail "with no wait allowed: $(cat "$work/err")"
[ ! -s "$APT_CALLS" ] || fail "with no wait allowed, apt-get ran: $(cat "$APT_CALLS")"

rc=0
SKEWADJ_APT_LOCK_WAIT=soon "${ensure[@]}" 2>"$work/err" || rc=$?
[ "$rc" -eq 1 ] && grep -q "SKEWADJ_APT_LOCK_WAIT is 'soon'" "$work/err" || fail "a wait of 'soon': exit $rc, $(cat "$work/err")"
[ "$failures" -eq 0 ]
