#!/usr/bin/env bash
# cmake --install into a DESTDIR: every file in its place and nothing else,
# the service's empty folder, the units naming the programs where this prefix
# put them.
# Usage: install_tree.sh SOURCE_DIR BINARY_DIR
source "$(dirname "$0")/lib.sh"
src=$1
bin=$(cd "$2" && pwd)
# The units' folder as this build was configured: below the prefix, or absolute.
unit_setting=$(sed -n 's/^SKEWADJ_SYSTEMD_UNIT_DIR:[A-Z]*=//p' "$bin/CMakeCache.txt")
unit_dir_of() { case $unit_setting in /*) echo "$unit_setting" ;; *) echo "$1/$unit_setting" ;; esac; }
state_dir=$(sed -n 's/^SKEWADJ_STATE_DIR:[A-Z]*=//p' "$bin/CMakeCache.txt")
make_state_dir=$(sed -n 's/^SKEWADJ_INSTALL_STATE_DIR:[A-Z]*=//p' "$bin/CMakeCache.txt")

expected() {
  local prefix=$1
  printf '%s\n' \
    "$prefix/sbin/skewadj" \
    "$prefix/bin/skewadj-sim" \
    "$prefix/share/man/man8/skewadj.8" \
    "$prefix/share/man/man1/skewadj-sim.1" \
    "$prefix/share/bash-completion/completions/skewadj" \
    "$prefix/share/bash-completion/completions/skewadj-sim" \
    "$prefix/share/bash-completion/completions/skewadj-status" \
    "$prefix/share/doc/skewadj/README.md" \
    "$prefix/share/doc/skewadj/NEWS" \
    "$prefix/share/doc/skewadj/demo/clock-error.svg" \
    "$prefix/share/doc/skewadj/demo/drift-history.svg" \
    "$prefix/share/doc/skewadj/examples/prometheus-textfile.conf" \
    "$prefix/share/doc/skewadj/examples/skewadj-alerts.yml" \
    "$(unit_dir_of "$prefix")/skewadj.service" \
    "$(unit_dir_of "$prefix")/skewadj.timer" \
    "$(unit_dir_of "$prefix")/skewadj-shutdown.service"
  local page
  for page in "$src"/docs/*.md; do echo "$prefix/share/doc/skewadj/docs/${page##*/}"; done
  [ ! -x "$bin/skewadj-status" ] || echo "$prefix/bin/skewadj-status"
  [ ! -e "$src/man/skewadj-status.1" ] || echo "$prefix/share/man/man1/skewadj-status.1"
}

for prefix in /usr /opt/skewadj; do
  root=$work/root$prefix
  rm -rf "$root"
  DESTDIR=$root cmake --install "$bin" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { fail "cmake --install --prefix $prefix: $(cat "$work/install.log")"; continue; }
  (cd "$root" && find . -type f | sed 's|^\.||' | LC_ALL=C sort) >"$work/found"
  expected "$prefix" | LC_ALL=C sort >"$work/wanted"
  diff -u "$work/wanted" "$work/found" >"$work/diff" || fail "files installed with --prefix $prefix: $(cat "$work/diff")"

  # Every picture the installed documents show, and every page of theirs they
  # link to, is installed where their relative links lead.
  doc_dir=$(realpath -m "$root$prefix/share/doc/skewadj")
  for document in "$doc_dir"/*.md "$doc_dir"/docs/*.md; do
    while read -r target; do
      target=${target%%#*}
      [ -n "$target" ] || continue
      resolved=$(realpath -m "$(dirname "$document")/$target")
      case ${resolved#"$doc_dir"/} in
        *.svg | *.png | README.md | docs/*.md) ;;
        *) continue ;; # the source tree's own files, such as bench/README.md
      esac
      [ -f "$resolved" ] || fail "${document#"$doc_dir"/} with --prefix $prefix links to $target, which is not installed"
    done < <(grep -oE '\]\([^) ]+\)' "$document" | sed 's/^](//; s/)$//' | grep -v '^[a-z]*:' | sort -u)
  done

  # The service's folder, whatever the prefix (systemd's state folder for
  # it), unless the build leaves it to a package's scripts.
  if [ "$make_state_dir" = ON ]; then
    [ "$(stat -c %a "$root$state_dir" 2>&1)" = 755 ] && [ -z "$(ls -A "$root$state_dir")" ] ||
      fail "cmake --install --prefix $prefix made $state_dir as: $(stat -c %a "$root$state_dir" 2>&1)"
  else
    [ ! -e "$root$state_dir" ] || fail "cmake --install --prefix $prefix made $state_dir, which the build leaves out"
  fi

  unit_dir=$root$(unit_dir_of "$prefix")
  grep -qx "ExecStart=$prefix/sbin/skewadj -f /var/lib/skewadj/skewadj.inf" "$unit_dir/skewadj.service" ||
    fail "skewadj.service with --prefix $prefix does not start $prefix/sbin/skewadj"
  grep -q "^ExecStartPost=-$prefix/bin/skewadj-status " "$root$prefix/share/doc/skewadj/examples/prometheus-textfile.conf" ||
    fail "the drop-in with --prefix $prefix does not start $prefix/bin/skewadj-status"
  cmp -s "$src/contrib/systemd/skewadj.timer" "$unit_dir/skewadj.timer" || fail "skewadj.timer is not installed as it is"
  grep -qx "ExecStop=$prefix/bin/skewadj-status -f /var/lib/skewadj/skewadj.inf --shutdown" \
    "$unit_dir/skewadj-shutdown.service" ||
    fail "skewadj-shutdown.service with --prefix $prefix does not stop with $prefix/bin/skewadj-status"

  code=0
  "$root$prefix/sbin/skewadj" '-?' 2>"$work/usage" || code=$?
  [ "$code" -eq 1 ] && grep -q '^USAGE: Auto adjustment: ' "$work/usage" ||
    fail "the installed skewadj -? gave exit code $code"
  [ -x "$root$prefix/bin/skewadj-sim" ] || fail "the installed skewadj-sim is not executable"
done
[ "$failures" -eq 0 ]
