#!/usr/bin/env bash
# Builds the Debian package from a copy of the tree, lints it, and checks it
# from a scratch root (dpkg-deb -x) and in a root of its own that dpkg
# installs it into (man_steps.sh): it is never installed on this machine.
# With ARCH naming another architecture (arm64), the package is built with
# the cross compilers, its tests left to the native build, and checked as
# far as this machine can without running it: lint, files, units, maintainer
# scripts and manual pages (the arm64 guest runs its programs:
# tests/vm/vm_test.sh).
# Usage: [ARCH=arm64] package.sh (from anywhere in the tree)
source "$(dirname "$0")/lib.sh"
src=$(cd "$(dirname "$0")/../.." && pwd)
PACKAGE_TOOLS=(dpkg-dev debhelper lintian cmake libgtest-dev man-db strace python3)
# Parallel jobs of the build: the Makefile passes its own.
JOBS=${JOBS:-$(nproc)}
# The tests in the package build read what make test-deps fetched into this
# tree, not into the copy they run in.
export SKEWADJ_TEST_DEPS

native=$(dpkg --print-architecture)
arch=${ARCH:-$native}
cross=
build_options=(-b -us -uc)
if [ "$arch" != "$native" ]; then
  cross=$(dpkg-architecture -a "$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null) ||
    { fail "dpkg-architecture knows no architecture '$arch'"; exit 1; }
  PACKAGE_TOOLS+=("g++-$cross")
  build_options=(-a "$arch" -Pnocheck "${build_options[@]}")
fi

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

echo "package: building with dpkg-buildpackage ${build_options[*]}"
started=$SECONDS
options="parallel=$JOBS"
[ -z "$cross" ] || options="nocheck $options"
if ! (cd "$tree" && DEB_BUILD_OPTIONS="$options" dpkg-buildpackage "${build_options[@]}") >"$work/build.log" 2>&1; then
  tail -n 60 "$work/build.log"
  fail "dpkg-buildpackage failed; the end of its log is above"
  exit 1
fi
echo "package: built in $((SECONDS - started)) s"
[ -n "$cross" ] || grep -E '^[0-9]+% tests passed' "$work/build.log" | sed 's/^/package: tests in the build: /'
if [ "$(id -u)" -eq 0 ] && [ -z "$cross" ]; then
  grep -q 'setpriv --bounding-set -sys_time ctest ' "$work/build.log" ||
    fail "the build ran its tests with the right to set the time"
fi

changes=$(ls "$work"/skewadj_*_"$arch".changes)
deb=$(ls "$work"/skewadj_*_"$arch".deb)
lintian --display-info "$changes" "$work"/skewadj_*.dsc 2>&1 | grep -v 'running with root privileges' >"$work/lintian.log" || true
if [ -s "$work/lintian.log" ]; then
  sed 's/^/package: lintian: /' "$work/lintian.log"
else
  echo "package: lintian: no tags on the binary and source packages"
fi
! grep -qE '^[EW]: ' "$work/lintian.log" || fail "lintian reports errors or warnings"
echo "package: $(basename "$deb"), installed size $(dpkg-deb -f "$deb" Installed-Size) KiB, Depends: $(dpkg-deb -f "$deb" Depends)"
# The libraries it needs are named by the packages every Debian system of
# its architecture has, never by a cross toolchain's.
dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' >"$work/depends"
[ "$(LC_ALL=C sort "$work/depends" | tr '\n' ' ')" = "libc6 libgcc-s1 libstdc++6 " ] ||
  fail "the package depends on $(dpkg-deb -f "$deb" Depends), not on libc6, libgcc-s1 and libstdc++6"
# A cross build's versions are written down (debian/cross.shlibs): they are
# held to the native package's, built from the same tree just before it by
# make test, and left unchecked, saying so, where there is none.
if [ -n "$cross" ]; then
  native_deb=$(ls "$src"/build-package/skewadj_"$(dpkg-deb -f "$deb" Version)"_"$native".deb 2>/dev/null || true)
  if [ -z "$native_deb" ]; then
    echo "package: no $native package in build-package/ to hold the Depends to"
  elif [ "$(dpkg-deb -f "$native_deb" Depends)" != "$(dpkg-deb -f "$deb" Depends)" ]; then
    fail "the $arch package depends on $(dpkg-deb -f "$deb" Depends), the $native one on $(dpkg-deb -f "$native_deb" Depends)"
  else
    echo "package: Depends the same as the $native package's"
  fi
fi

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
    /lib/systemd/system/skewadj.timer \
    /lib/systemd/system/skewadj-shutdown.service \
    /usr/share/lintian/overrides/skewadj
  # dh_compress compresses the documents of more than 4 KiB.
  for page in "$src"/docs/*.md; do
    if [ "$(stat -c %s "$page")" -gt 4096 ]; then suffix=.gz; else suffix=; fi
    echo "/usr/share/doc/skewadj/docs/${page##*/}$suffix"
  done
  [ ! -e "$src/man/skewadj-status.1" ] || echo /usr/share/man/man1/skewadj-status.1.gz
  if [ -x "$(echo "$tree"/obj-*/skewadj-status)" ]; then echo /usr/bin/skewadj-status; fi
} | LC_ALL=C sort -u >"$work/wanted"
diff -u "$work/wanted" "$work/found" >"$work/diff" || fail "files in the package: $(cat "$work/diff")"

for unit in skewadj.service skewadj.timer skewadj-shutdown.service; do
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

# Its programs run here only when they are this machine's.
if [ -n "$cross" ]; then
  echo "package: the $arch programs run in the $arch guest (tests/vm/vm_test.sh), not here"
else
  source "$(dirname "$0")/package_programs.sh"
fi

for page in "$root"/usr/share/man/man*/*.gz; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$work/page.txt" 2>"$work/page.err" ||
    fail "man -l $(basename "$page") failed"
  [ ! -s "$work/page.err" ] || fail "man --warnings -l $(basename "$page"): $(cat "$work/page.err")"
  grep -q '^NAME' "$work/page.txt" || fail "$(basename "$page") renders no NAME section"
done

[ "$failures" -eq 0 ] || exit 1
mkdir -p "$src/build-package"
cp "$deb" "$src/build-package/"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
echo "package: checked from a scratch root; $(basename "$deb") is in build-package/"
