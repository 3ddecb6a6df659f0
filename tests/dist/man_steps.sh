#!/usr/bin/env bash
# The steps of skewadj(8) as written, on a fresh install of the package: its
# CALIBRATION, and the EXAMPLES that concern skewadj itself, run as root or as
# an ordinary user, with a login's PATH for each, in a root where dpkg has
# installed the package (its maintainer scripts included) beside nothing but
# a shell and the libraries the programs load.
#
# A chroot rather than the unpacked programs run with their paths mapped:
# only there do the commands run verbatim, /var/lib/skewadj/skewadj.inf and
# the PATH's finding of skewadj in /usr/sbin included, and the folder they
# write into is the one the package's own script made. The machine is a
# simulated PC (SKEWADJ_MACHINE=sim:... in the environment), which the test
# creates with skewadj-sim and advances where the text lets time pass. The
# systemctl lines are run by the systemd guest (systemd_guest.sh), and are
# skipped here, saying so. The EXAMPLES are read from the installed page; each
# command the CALIBRATION's text gives is looked for in it. Then the commands
# on this computer's clocks whose files do not open, the warning about
# hwclock's drift, and the package removed (the folder and the calibration
# kept) and purged (both gone).
# Usage: man_steps.sh DEB (as root: dpkg --root and chroot)
source "$(dirname "$0")/lib.sh"
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
if [ "$(id -u)" -ne 0 ]; then
  cannot_run root "the manual page's steps run in a chroot, which needs root"
  exit 77
fi

# A merged-/usr root as Debian 12's, with dash as /bin/sh, the two programs
# the maintainer scripts call, an empty package database, root's home and an
# ordinary user's (nobody's ids: the root has no user database).
root=$work/root
mkdir -p "$root"/usr/{bin,sbin,lib,lib64} "$root"/{etc,root,tmp,home/user} "$root"/var/{log,lib/dpkg/{info,updates,triggers}}
for dir in bin sbin lib lib64; do ln -s "usr/$dir" "$root/$dir"; done
chmod 1777 "$root/tmp"
chmod 700 "$root/root"
chown 65534:65534 "$root/home/user"
: >"$root/var/lib/dpkg/status"
# The libraries that FILE (a path in the root) loads, copied from this machine.
copy_libraries() {
  local library
  for library in $(ldd "$root$1" | grep -o '/[^ ]*'); do
    mkdir -p "$root$(dirname "$library")"
    [ -e "$root$library" ] || cp -L "$library" "$root$library"
  done
}
for program in dash mkdir rm; do
  cp -L "$(command -v "$program")" "$root/usr/bin/$program"
  copy_libraries "/usr/bin/$program"
done
ln -s dash "$root/usr/bin/sh"

# The root holds the libraries, not their packages: dpkg is told so.
dpkg --root="$root" --force-depends -i "$deb" >"$work/dpkg.log" 2>&1 || fail "dpkg -i: $(cat "$work/dpkg.log")"
for program in /usr/sbin/skewadj /usr/bin/skewadj-sim /usr/bin/skewadj-status; do
  [ ! -e "$root$program" ] || copy_libraries "$program"
done
[ "$(stat -c '%U:%G %a' "$root/var/lib/skewadj" 2>&1)" = "root:root 755" ] ||
  fail "the package made /var/lib/skewadj as: $(stat -c '%U:%G %a' "$root/var/lib/skewadj" 2>&1)"

# Debian's PATH for root and for an ordinary user (/etc/profile, login.defs).
ROOT_PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
CHROOT=$(command -v chroot)
USER_PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
# as_root SCRIPT and as_user SCRIPT: the script run by /bin/sh -e in the root,
# in the home folder, with nothing in the environment but the PATH, HOME and
# for root the simulated PC /root/pc.
as_root() {
  env -i PATH="$ROOT_PATH" HOME=/root SKEWADJ_MACHINE=sim:/root/pc "$CHROOT" "$root" /bin/sh -ec "cd; $1"
}
as_user() {
  env -i PATH="$USER_PATH" HOME=/home/user "$CHROOT" --userspec=65534:65534 "$root" /bin/sh -ec "cd; $1"
}
# The RTC's error of the simulated PC at PATH (in the root), in seconds.
rtc_error() { as_root "skewadj-sim show $1" | sed -n 's/^rtc-error //p' || true; }
near() { awk -v a="$1" -v b="$2" -v d="$3" 'BEGIN { exit !(a - b <= d && b - a <= d) }'; }
factor_of() { sed -n '1{s/\r$//;s/^ *//;p}' "$root$1"; }

# The page as installed, its escapes undone; a command of the text is looked
# for in it.
zcat "$root/usr/share/man/man8/skewadj.8.gz" | sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\e/\\/g' >"$work/page"
page_says() { grep -qF -- "$1" "$work/page" || fail "skewadj(8) does not say '$1'"; }
skipped() {
  page_says "$1"
  echo "man steps: skipped, for the systemd guest: $1"
}
# step COMMAND: a command the page gives, run by root as written.
step() {
  page_says "$1"
  as_root "$1" >"$work/step.out" 2>&1 || fail "'$1' as root: exit $?, $(cat "$work/step.out")"
}
INF=/var/lib/skewadj/skewadj.inf
AUTO="skewadj -f $INF"
# runs COUNT DURATION: COUNT automatic runs, each after DURATION of the simulated PC.
runs() {
  as_root "i=0; while [ \$i -lt $1 ]; do skewadj-sim advance pc $2; $AUTO; i=\$((i + 1)); done" >"$work/runs.out" 2>&1 ||
    fail "$1 automatic runs $2 apart: $(tail -3 "$work/runs.out")"
}
# The whole seconds that correct an RTC off by ERROR seconds, with the sign the command takes.
correction_for() { awk -v e="$1" 'BEGIN { s = e > 0 ? -int(e + 0.5) : int(-e + 0.5); printf "%d", s }'; }

# CALIBRATION, on a PC that gains 23 ppm and one that loses 6.4 ppm: three
# weeks make them 42 s fast and 12 s slow, the two cases the text gives.
for drift in 23 -6.4; do
  rm -rf "$root/root/pc" "$root"/var/lib/skewadj/skewadj.*
  as_root "skewadj-sim new pc --at '2027-01-04 08:00:00' --drift $drift" >/dev/null
  # 1. The clock right, the file installed.
  step "skewadj -f $INF -i"
  # 2. Some weeks, with automatic runs that change nothing.
  runs 21 1d
  error=$(rtc_error pc)
  near "$error" "$(awk -v d="$drift" 'BEGIN { print d * 21 * 86400e-6 }')" 0.05 ||
    fail "drift $drift: before anything is learned the RTC is $error s off"
  # 3. An automatic adjustment, at once the comparison, and the correction by hand.
  skipped "systemctl start skewadj.service"
  step "$AUTO"
  seconds=$(correction_for "$(rtc_error pc)")
  step "skewadj -f $INF $seconds"
  error=$(rtc_error pc)
  near "$error" 0 0.5 || fail "drift $drift: after 'skewadj -f $INF $seconds' the RTC is $error s off"
  # 4. Every hour for a week, then once a day for two months.
  runs 168 1h
  runs 56 1d
  # 5. Months later, just after an automatic adjustment, the same way.
  step "$AUTO"
  seconds=$(correction_for "$(rtc_error pc)")
  if [ "$seconds" != 0 ]; then
    as_root "skewadj -f $INF $seconds" >"$work/step.out" 2>&1 || fail "'skewadj -f $INF $seconds': $(cat "$work/step.out")"
  fi
  factor=$(factor_of "$INF")
  near "$factor" "$(awk -v d="$drift" 'BEGIN { print -d * 1e-6 }')" 0.1e-6 ||
    fail "drift $drift: the factor learned over three months is $factor"
  runs 168 1h
  error=$(rtc_error pc)
  near "$error" 0 1 || fail "drift $drift: a week after the second correction the RTC is $error s off"
  echo "man steps: CALIBRATION on a PC of drift $drift ppm: factor $factor, RTC $error s off a week after"
done

# EXAMPLES: each block of commands, as root (#) or an ordinary user ($); the
# blank lines between them are time passing.
awk '/^\.SH / { examples = $0 ~ /^\.SH EXAMPLES/ } examples && /^\.EE/ { block = 0 }
     examples && block { print > (dir "/block" count) } examples && /^\.EX/ { block = 1; count++ }' \
  dir="$work" "$work/page"
blocks=("$work"/block*)
[ ${#blocks[@]} -eq 2 ] || fail "the EXAMPLES hold ${#blocks[@]} blocks; this test knows two, one as root and one as a user"
# script_of BLOCK: the block's commands as a script, and its prompt in $prompt.
script_of() {
  local line
  prompt=
  while IFS= read -r line; do
    case $line in
      '# systemctl '* | '$ systemctl '*) echo "echo 'skipped, for the systemd guest: ${line#? }'" ;;
      '(weeks later)') echo 'skewadj-sim advance "${SKEWADJ_MACHINE#sim:}" 21d' ;;
      '# '* | '$ '*)
        [ -z "$prompt" ] || [ "$prompt" = "${line:0:1}" ] || fail "a block of the EXAMPLES mixes root's and a user's lines"
        prompt=${line:0:1}
        echo "${line:2}"
        ;;
      *) fail "a line of the EXAMPLES this test does not know: $line" ;;
    esac
  done <"$1"
}
for block in "${blocks[@]}"; do
  script_of "$block" >"$work/script"
  if [ "$prompt" = '#' ]; then
    # Install, weeks, and a correction of a clock 25 s fast: 13.8 ppm over three weeks.
    rm -rf "$root/root/pc" "$root"/var/lib/skewadj/skewadj.*
    as_root "skewadj-sim new pc --at '2027-01-04 08:00:00' --drift 13.8" >/dev/null
    as_root "set -x; $(cat "$work/script")" >"$work/block.out" 2>&1 || fail "the EXAMPLES as root: $(cat "$work/block.out")"
    grep '^skipped' "$work/block.out" | sed 's/^/man steps: EXAMPLES: /'
    pc=pc
    inf=$INF
    drift=13.8
  else
    as_user "set -x; $(cat "$work/script")" >"$work/block.out" 2>&1 || fail "the EXAMPLES as a user: $(cat "$work/block.out")"
    grep -q '^rtc-error ' "$work/block.out" || fail "the EXAMPLES as a user show no PC: $(cat "$work/block.out")"
    pc=/home/user/pc
    inf=/home/user/skewadj.inf
    drift=$(sed -n 's/.*skewadj-sim new pc --drift \([0-9.]*\).*/\1/p' "$work/script")
  fi
  error=$(rtc_error "$pc")
  factor=$(factor_of "$inf")
  near "$error" 0 1 || fail "the EXAMPLES as '$prompt' leave the RTC $error s off"
  near "$factor" "$(awk -v d="$drift" 'BEGIN { print -d * 1e-6 }')" 0.3e-6 ||
    fail "the EXAMPLES as '$prompt' learn a factor of $factor for a drift of $drift ppm"
  echo "man steps: EXAMPLES as '$prompt': factor $factor, RTC $error s off"
done

# On this computer's clocks (an RTC device that is not there, never asked):
# a run in root's home without -f is told why and where the service's file is.
rc=0
env -i PATH="$ROOT_PATH" HOME=/root SKEWADJ_MACHINE=host:/dev/nonexistent "$CHROOT" "$root" /bin/sh -c 'cd; skewadj -r' \
  >/dev/null 2>"$work/err" || rc=$?
printf '%s\n' "Unable to open file 'skewadj.inf' for reading." 'No such file or directory (ENOENT).' \
  "The service's information file is $INF: add -f $INF." >"$work/want"
[ "$rc" -eq 3 ] && head -3 "$work/err" | cmp -s "$work/want" - && grep -q '^USAGE: ' "$work/err" ||
  fail "skewadj -r in root's home: exit $rc, $(head -4 "$work/err")"

# hwclock's drift in the root's /etc/adjtime is warned about, and 0 is not.
for drift in 1.5 0.000000; do
  printf '%s 1798000000 0.000000\n1798000000\nUTC\n' "$drift" >"$root/etc/adjtime"
  rc=0
  env -i PATH="$ROOT_PATH" HOME=/root SKEWADJ_MACHINE=host:/dev/nonexistent "$CHROOT" "$root" /bin/sh -c \
    "skewadj-status -n -f $INF" >/dev/null 2>"$work/err" || rc=$?
  if [ "$drift" = 0.000000 ]; then : >"$work/want"; else
    echo "Warning: /etc/adjtime holds a drift of $drift s a day, which hwclock --adjust would correct as well: correct the RTC with skewadj or with hwclock, not both (see skewadj(8))." >"$work/want"
  fi
  [ "$rc" -eq 0 ] && cmp -s "$work/want" "$work/err" || fail "skewadj-status with a drift of $drift in /etc/adjtime: exit $rc, $(cat "$work/err")"
done
rm "$root/etc/adjtime"

# Removed, the package leaves the folder and the calibration; purged, neither.
ls "$root/var/lib/skewadj" >"$work/kept"
dpkg --root="$root" -r skewadj >"$work/dpkg.log" 2>&1 || fail "dpkg -r: $(cat "$work/dpkg.log")"
[ ! -e "$root/usr/sbin/skewadj" ] || fail "dpkg -r left /usr/sbin/skewadj"
ls "$root/var/lib/skewadj" 2>&1 | cmp -s "$work/kept" - || fail "dpkg -r left in /var/lib/skewadj: $(ls -A "$root/var/lib/skewadj" 2>&1)"
grep -qx skewadj.jnl "$work/kept" && grep -qx skewadj.inf "$work/kept" || fail "before the removal /var/lib/skewadj held $(cat "$work/kept")"
dpkg --root="$root" -P skewadj >"$work/dpkg.log" 2>&1 || fail "dpkg -P: $(cat "$work/dpkg.log")"
[ ! -e "$root/var/lib/skewadj" ] || fail "dpkg -P left /var/lib/skewadj: $(ls -A "$root/var/lib/skewadj")"
# A folder the administrator made before is left as it was made.
mkdir -m 700 "$root/var/lib/skewadj"
dpkg --root="$root" --force-depends -i "$deb" >"$work/dpkg.log" 2>&1 || fail "dpkg -i again: $(cat "$work/dpkg.log")"
[ "$(stat -c '%a' "$root/var/lib/skewadj")" = 700 ] || fail "the install changed a folder of mode 700 to $(stat -c '%a' "$root/var/lib/skewadj")"
dpkg --root="$root" -P skewadj >"$work/dpkg.log" 2>&1 || fail "dpkg -P again: $(cat "$work/dpkg.log")"
[ ! -e "$root/var/lib/skewadj" ] || fail "the second purge left /var/lib/skewadj"

[ "$failures" -eq 0 ]
