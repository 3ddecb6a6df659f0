#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are missing and,
# after --fetch DIR, downloads the packages named after it without installing
# them, each unpacked into DIR/NAME (the .deb kept in DIR/debs) for the tests
# to read. A metapackage stands for the package it depends on (Debian's
# current cloud kernel for linux-image-cloud-amd64). Everything missing comes
# in one step: one apt-get update, one apt-get install, then the downloads. A
# package already installed or unpacked is not looked at again, so a machine
# that has everything needs no network. A package named GROUP:PACKAGE is
# needed only by the tests of GROUP, and is left out when SKEWADJ_TEST_SKIP
# (names separated by commas) names GROUP. A package to fetch named
# PACKAGE:ARCH is another architecture's (the ARM guests' kernels and
# busybox): it comes through an apt configuration of its own, its package
# lists and cache in DIR/apt and this machine's sources, so that this
# machine's architectures and lists stay as they are, and is unpacked into
# DIR/PACKAGE_ARCH.
# Usage: ensure-packages.sh PACKAGE... [--fetch DIR PACKAGE...]
set -euo pipefail

# Prints the package's name, or nothing when its group's tests are skipped.
wanted() {
  local group=${1%%:*}
  [ "$group" != "$1" ] || { printf '%s\n' "$1"; return; }
  [[ ",${SKEWADJ_TEST_SKIP:-}," == *",$group,"* ]] || printf '%s\n' "${1#*:}"
}

installs=()
fetches=()
fetch_dir=
while [ $# -gt 0 ]; do
  if [ "$1" = --fetch ]; then
    fetch_dir=${2:?--fetch needs a directory}
    shift 2
    for package in "$@"; do
      package=$(wanted "$package")
      [ -z "$package" ] || fetches+=("$package")
    done
    break
  fi
  package=$(wanted "$1")
  [ -z "$package" ] || installs+=("$package")
  shift
done

missing=()
for package in "${installs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
unfetched=()
# The folder a fetched package is unpacked into.
folder_of() { printf '%s\n' "$fetch_dir/${1/:/_}"; }
for package in "${fetches[@]}"; do
  [ -d "$(folder_of "$package")" ] || unfetched+=("$package")
done
[ ${#missing[@]} -eq 0 ] && [ ${#unfetched[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi

# Another program may hold apt's lock (an upgrade at boot, an install in
# another shell): each apt-get that takes it waits for it, up to
# SKEWADJ_APT_LOCK_WAIT seconds (default 600), saying so once, and then gives
# up saying why. apt-get waits for dpkg's lock by itself
# (DPkg::Lock::Timeout), but says nothing while it does, and does not wait for
# the lock of the package lists at all; so the locks are looked for here,
# among the kernel's (/proc/locks: any user may read it, whoever holds them).
lock_wait=${SKEWADJ_APT_LOCK_WAIT:-600}
[[ $lock_wait =~ ^[0-9]+$ ]] || { echo "SKEWADJ_APT_LOCK_WAIT is '$lock_wait', not a number of seconds" >&2; exit 1; }
# The lock files; SKEWADJ_APT_LOCKS (names separated by blanks) stands in for them in the tests.
read -r -a apt_locks <<<"${SKEWADJ_APT_LOCKS:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock}"

# Prints "process PID (NAME)" for the holder of one of the locks, or nothing.
apt_lock_holder() {
  local lock id pid major minor inode
  for lock in "${apt_locks[@]}"; do
    id=$(stat -c '%Hd %Ld %i' "$lock" 2>/dev/null) || continue
    read -r major minor inode <<<"$id"
    id=$(printf '%02x:%02x:%s' "$major" "$minor" "$inode")
    pid=$(awk -v id="$id" '{ for (i = 2; i < NF; i++) if ($i == id && $(i - 1) ~ /^[0-9]+$/) { print $(i - 1); exit } }' /proc/locks)
    [ -n "$pid" ] || continue
    printf 'process %s (%s)\n' "$pid" "$(cat "/proc/$pid/comm" 2>/dev/null || echo gone)"
    return
  done
}

# apt_get ARGUMENT...: apt-get with the arguments, once apt's lock is free.
apt_get() {
  local deadline=$((SECONDS + lock_wait)) holder said=
  while holder=$(apt_lock_holder) && [ -n "$holder" ]; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "apt's lock is still held by $holder after $lock_wait s: try again once it is done (SKEWADJ_APT_LOCK_WAIT sets the wait)" >&2
      return 1
    fi
    [ -n "$said" ] || echo "Waiting up to $lock_wait s for apt's lock, held by $holder" >&2
    said=1
    sleep 1
  done
  $SUDO apt-get -o DPkg::Lock::Timeout=$((deadline > SECONDS ? deadline - SECONDS : 0)) "$@"
}

native_unfetched=()
foreign_architectures=()
for package in "${unfetched[@]}"; do
  case $package in
    *:*) [[ " ${foreign_architectures[*]} " == *" ${package#*:} "* ]] || foreign_architectures+=("${package#*:}") ;;
    *) native_unfetched+=("$package") ;;
  esac
done

wanting=("${missing[@]}" "${native_unfetched[@]}")
if [ ${#wanting[@]} -gt 0 ]; then
  echo "Updating the package lists for ${wanting[*]}" >&2
  apt_get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing ${missing[*]}" >&2
  DEBIAN_FRONTEND=noninteractive apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
[ ${#unfetched[@]} -eq 0 ] && exit 0

mkdir -p "$fetch_dir/debs"
# apt downloads as its own unprivileged user where it can write.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"

# The other architectures' apt: its own lists, cache and an empty record of
# installed packages, so that nothing of this machine's apt state is read or
# written; updated once a run that fetches for it.
foreign=()
if [ ${#foreign_architectures[@]} -gt 0 ]; then
  apt_state=$fetch_dir/apt
  mkdir -p "$apt_state/lists/partial" "$apt_state/cache/archives/partial"
  : >>"$apt_state/status"
  foreign=(-o "APT::Architecture=${foreign_architectures[0]}" -o "Dir::State::Lists=$apt_state/lists"
    -o "Dir::State::status=$apt_state/status" -o "Dir::Cache=$apt_state/cache")
  for architecture in "${foreign_architectures[@]}"; do foreign+=(-o "APT::Architectures::=$architecture"); done
  echo "Updating the package lists of ${foreign_architectures[*]} in $apt_state" >&2
  apt-get "${foreign[@]}" update -qq || { echo "Cannot update the package lists of ${foreign_architectures[*]}" >&2; exit 1; }
fi

# apt's options for the package: the other architectures' for PACKAGE:ARCH.
apt_options() { case $1 in *:*) printf '%s\n' "${foreign[@]}" ;; esac; }

# Prints the file name of the .deb that apt-get download left in the scratch folder.
download() {
  local options
  mapfile -t options < <(apt_options "$1")
  rm -f "$scratch"/*.deb
  (cd "$scratch" && apt-get "${options[@]}" download -q "$1" >/dev/null 2>&1) || { echo "Cannot download $1" >&2; return 1; }
  ls "$scratch"/*.deb
}

for package in "${unfetched[@]}"; do
  echo "Fetching $package into $fetch_dir" >&2
  deb=$(download "$package")
  # Its own files, beyond folders and documentation: none for a metapackage.
  if [ -z "$(dpkg-deb -c "$deb" | awk '$6 !~ /\/$/ && $6 !~ /^\.\/usr\/share\/(doc|lintian|bug)\//')" ]; then
    mapfile -t options < <(apt_options "$package")
    target=$(apt-cache "${options[@]}" depends "$package" | awk '/^ *Depends: / { sub(/:.*/, "", $2); print $2; exit }')
    [ -n "$target" ] || { echo "$package holds no files and depends on nothing" >&2; exit 1; }
    case $package in *:*) target=$target:${package#*:} ;; esac
    echo "Fetching $target for $package" >&2
    deb=$(download "$target")
  fi
  folder=$(folder_of "$package")
  rm -rf "$folder.part"
  dpkg-deb -x "$deb" "$folder.part"
  mv "$deb" "$fetch_dir/debs/"
  mv "$folder.part" "$folder"
done
