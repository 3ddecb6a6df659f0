#!/usr/bin/env bash
# The include check on a tree of three layers (includes/): every kind of
# finding named with its file, line and layers, the exception its design page
# states let through, and each taken back in turn.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check="$here/../../scripts/check-includes.sh"
# shellcheck source=tests/lint/lib.sh
source "$here/lib.sh"

expect "the fixture" 1 'src/low/low.cpp:2: src/low includes src/top ("top/top.h"), which climbs up
src/stray/stray.h: in no layer of docs/design.md
src/top/top.h:4: src/top includes src/side ("side/side.h"), which goes sideways
src/top/top.h:5: "low/missing.h" names no file of the tree
check-includes: 5 includes in 4 files, 3 layers, 1 exceptions stated (1 includes), 4 findings' "$here/includes"

# Without its line on the design page, the exception is a finding too.
cp -r "$here/includes" "$work/no-exception"
sed -i '/^allow /d' "$work/no-exception/docs/design.md"
expect "no exception stated" 1 'src/low/low.cpp:2: src/low includes src/top ("top/top.h"), which climbs up
src/side/side.h:3: src/side includes src/top ("top/top.h"), which goes sideways
src/stray/stray.h: in no layer of docs/design.md
src/top/top.h:4: src/top includes src/side ("side/side.h"), which goes sideways
src/top/top.h:5: "low/missing.h" names no file of the tree
check-includes: 5 includes in 4 files, 3 layers, 0 exceptions stated (0 includes), 5 findings' "$work/no-exception"

# The bad includes taken out: clean.
cp -r "$here/includes" "$work/clean"
rm -r "$work/clean/src/stray"
sed -i '/top\/top.h/d' "$work/clean/src/low/low.cpp"
sed -i '/side\/side.h\|missing.h/d' "$work/clean/src/top/top.h"
expect "a clean tree" 0 'check-includes: 3 includes in 3 files, 3 layers, 1 exceptions stated (1 includes), clean' "$work/clean"

# A rule the check cannot read, and arrows that go round, stop it.
cp -r "$work/clean" "$work/unreadable"
printf '```layers\nsrc/top includes src/low\n```\n' >"$work/unreadable/docs/design.md"
expect "an unreadable rule" 1 'check-includes: docs/design.md, layers: "src/top includes src/low" is not "LAYER -> LAYER ..."' \
  "$work/unreadable"
printf '```layers\nsrc/top -> src/low\nsrc/low -> src/top\n```\n' >"$work/unreadable/docs/design.md"
expect "a cycle" 1 'check-includes: docs/design.md, layers: src/top reaches itself through the arrows
check-includes: docs/design.md, layers: src/low reaches itself through the arrows' "$work/unreadable"

finish "include check"
