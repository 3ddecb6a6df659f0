#!/usr/bin/env bash
# Builds the Debian package from a copy of the tree, lints it, and checks it
# from a scratch root (dpkg-deb -x) and in a root of its own that dpkg
# installs it into (man_steps.sh): it is never installed on this machine.
# Usage: package.sh (from anywhere in the tree)
source "$(dirname "$0")/lib.sh"
src=$(cd "$(dirname "$0")/../.." && pwd)
PACKAGE_TOOLS=(dpkg-dev debhelper lintian cmake libgtest-dev man-db strace python3)
# Parallel jobs of the build: the Makefile passes its own.
JOBS=${JOBS:-$(nproc)}
# The tests in the package build read what make test-deps fetched into this
# tree, not into the copy they run in.
export SKEWADJ_TEST_DEPS

for package in "${PACKAGE_TOOLS[@]}"; do
  installed "$package" && continue
  missing package "$package"
  exit 0
done

# The tree as it stands, build folders left out; dpkg-buildpackage writes its
# results beside the tree, so both live in the work folder.
tree=$work/skewadj
mkdir "$tree"
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$src" && git ls-files -z --cached --others --exclude-standard | xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) |
    (cd "$src" && tar -c --null -T - -f -) | tar -x -C "$tree"
else
  (cd "$src" && tar -c --exclude='./build*' --exclude=./demo/work -f - .) | tar -x -C "$tree"
fi

# The source package, from the clean tree, for lintian.
(cd "$work" && dpkg-source -b skewadj) >"$work/source.log" 2>&1 || { cat "$work/source.log"; fail "dpkg-source -b failed"; }

echo "package: building with dpkg-buildpackage -b -us -uc"
started=$SECONDS
if ! (cd "$tree" && DEB_BUILD_OPTIONS="parallel=$JOBS" dpkg-buildpackage -b -us -uc) >"$work/build.log" 2>&1; then
  tail -n 60 "$work/build.log"
  fail "dpkg-buildpackage failed; the end of its log is above"
  exit 1
fi
echo "package: built in $((SECONDS - started)) s"
grep -E '^[0-9]+% tests passed' "$work/build.log" | sed 's/^/package: tests in the build: /'
if [ "$(id -u)" -eq 0 ]; then
  grep -q 'setpriv --bounding-set -sys_time ctest ' "$work/build.log" ||
    fail "the build ran its tests with the right to set the time"
fi

changes=$(ls "$work"/skewadj_*.changes)
deb=$(ls "$work"/skewadj_*.deb)
lintian --display-info "$changes" "$work"/skewadj_*.dsc 2>&1 | grep -v 'running with root privileges' >"$work/lintian.log" || true
if [ -s "$work/lintian.log" ]; then
  sed 's/^/package: lintian: /' "$work/lintian.log"
else
  echo "package: lintian: no tags on the binary and source packages"
fi
! grep -qE '^[EW]: ' "$work/lintian.log" || fail "lintian reports errors or warnings"
echo "package: $(basename "$deb"), installed size $(dpkg-deb -f "$deb" Installed-Size) KiB"

root=$work/root
dpkg-deb -x "$deb" "$root"
(cd "$root" && find . -type f | sed 's|^\.||' | LC_ALL=C sort) >"$work/found"
{
  printf '%s\n' \
    /usr/sbin/skewadj \
    /usr/bin/skewadj-sim \
    /usr/share/man/man8/skewadj.8.gz \
    /usr/share/man/man1/skewadj-sim.1.gz \
    /usr/share/bash-completion/completions/skewadj \
    /usr/share/bash-completion/completions/skewadj-sim \
    /usr/share/bash-completion/completions/skewadj-status \
    /usr/share/doc/skewadj/README.md.gz \
    /usr/share/doc/skewadj/NEWS.gz \
    /usr/share/doc/skewadj/changelog.gz \
    /usr/share/doc/skewadj/copyright \
    /usr/share/doc/skewadj/demo/clock-error.svg \
    /usr/share/doc/skewadj/demo/drift-history.svg \
    /usr/share/doc/skewadj/examples/prometheus-textfile.conf \
    /usr/share/doc/skewadj/examples/skewadj-alerts.yml \
    /lib/systemd/system/skewadj.service \
    /lib/systemd/system/skewadj.timer
  # dh_compress compresses the documents of more than 4 KiB.
  for page in "$src"/docs/*.md; do
    if [ "$(stat -c %s "$page")" -gt 4096 ]; then suffix=.gz; else suffix=; fi
    echo "/usr/share/doc/skewadj/docs/${page##*/}$suffix"
  done
  [ ! -e "$src/man/skewadj-status.1" ] || echo /usr/share/man/man1/skewadj-status.1.gz
  if [ -x "$(echo "$tree"/obj-*/skewadj-status)" ]; then echo /usr/bin/skewadj-status; fi
} | LC_ALL=C sort -u >"$work/wanted"
diff -u "$work/wanted" "$work/found" >"$work/diff" || fail "files in the package: $(cat "$work/diff")"

for unit in skewadj.service skewadj.timer; do
  cmp -s "$src/contrib/systemd/$unit" "$root/lib/systemd/system/$unit" || fail "$unit is not shipped as written"
done
# The maintainer scripts start nothing, and enable a unit again only where
# the administrator had enabled it before.
dpkg-deb -e "$deb" "$work/control"
cat "$work"/control/p*inst "$work"/control/p*rm 2>/dev/null |
  awk '/was-enabled/ { kept = 1 } /^[ \t]*fi$/ { kept = 0 }
       /deb-systemd-invoke .*(start|restart)/ || (/deb-systemd-helper .*enable/ && !kept) { print; found = 1 }
       END { exit found }' >"$work/enables" ||
  fail "the package enables or starts a unit: $(cat "$work/enables")"

skewadj=$root/usr/sbin/skewadj
sim=$root/usr/bin/skewadj-sim
code=0
"$skewadj" '-?' 2>"$work/usage" || code=$?
[ "$code" -eq 1 ] && [ "$(wc -l <"$work/usage")" -eq 12 ] && grep -q '^USAGE: Auto adjustment: ' "$work/usage" ||
  fail "the packaged skewadj -? gave exit code $code and: $(cat "$work/usage")"

# Three weeks of a clock 23 ppm fast with an automatic run each morning (the
# last just before a correction by hand), then a day and the next run.
cd "$work"
on_pc() { SKEWADJ_MACHINE=sim:pc "$skewadj" -f skewadj.inf "$@"; }
"$sim" new pc --at "2027-01-04 08:00:00" --drift 23
on_pc -i
for ((day = 1; day <= 21; day++)); do
  "$sim" advance pc 1d
  on_pc
done
on_pc -42
"$sim" advance pc 1d
on_pc || fail "the packaged skewadj's automatic run gave exit code $?"
factor=$(sed -n '1s/\r$//p' skewadj.inf)
# 42 s over 21 days: the clock gains 23.15 millionths of a second a second.
awk -v f="$factor" 'BEGIN { exit !(f > -2.32e-05 && f < -2.31e-05) }' ||
  fail "the factor learned is '$factor', not 23.15 ppm fast"
error=$("$sim" show pc | sed -n 's/^rtc-error //p')
awk -v e="$error" 'BEGIN { exit !(e > -1 && e < 1) }' || fail "the RTC is $error s off after the automatic run"
echo "package: a simulated PC 23 ppm fast, after the correction and a day: factor$factor, RTC off by $error s"

status=$root/usr/bin/skewadj-status
if [ -x "$status" ]; then
  "$status" -f skewadj.inf -n >"$work/status.txt" || fail "the packaged skewadj-status -n gave exit code $?"
  [ -s "$work/status.txt" ] || fail "the packaged skewadj-status printed nothing"
  SKEWADJ_MACHINE=sim:pc "$status" -f skewadj.inf --prometheus >"$work/status.prom" ||
    fail "the packaged skewadj-status --prometheus gave exit code $?"
  grep -q '^skewadj_' "$work/status.prom" || fail "the packaged skewadj-status --prometheus wrote no skewadj_ metric"
  sed 's/^/package: skewadj-status: /' "$work/status.txt"
else
  echo "package: SKIPPED: skewadj-status is not in this package"
fi

# The manual page's steps as written, in a root where dpkg installed the
# package; then its removal and purge.
steps=0
bash "$src/tests/dist/man_steps.sh" "$deb" || steps=$?
case $steps in
  0) echo "package: the steps of skewadj(8) work as written on a fresh install" ;;
  77) echo "package: SKIPPED: the steps of skewadj(8)" ;;
  *) fail "the steps of skewadj(8) did not work as written (above)" ;;
esac

for page in "$root"/usr/share/man/man*/*.gz; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$work/page.txt" 2>"$work/page.err" ||
    fail "man -l $(basename "$page") failed"
  [ ! -s "$work/page.err" ] || fail "man --warnings -l $(basename "$page"): $(cat "$work/page.err")"
  grep -q '^NAME' "$work/page.txt" || fail "$(basename "$page") renders no NAME section"
done

[ "$failures" -eq 0 ] || exit 1
mkdir -p "$src/build-package"
cp "$deb" "$src/build-package/"
echo "package: checked from a scratch root; $(basename "$deb") is in build-package/"
