#!/usr/bin/env bash
# Every manual page lints clean under mandoc and man-db and renders with its
# name. Usage: man_pages.sh SOURCE_DIR
source "$(dirname "$0")/lib.sh"
need mandoc mandoc
need man-db man
pages=("$1"/man/*.[1-8])
[ -e "${pages[0]}" ] || fail "no manual pages in $1/man"
for page in "${pages[@]}"; do
  name=$(basename "$page")
  lint=$(mandoc -T lint "$page" 2>&1) || true
  [ -z "$lint" ] || fail "mandoc -T lint $name: $lint"
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$work/$name.txt" 2>"$work/$name.err" ||
    fail "man -l $name failed"
  [ ! -s "$work/$name.err" ] || fail "man --warnings -l $name: $(cat "$work/$name.err")"
  command=${name%.*}
  grep -q "^NAME" "$work/$name.txt" && grep -Eq "^ *$command +- " "$work/$name.txt" ||
    fail "$name does not render its NAME line"
done
[ "$failures" -eq 0 ]
