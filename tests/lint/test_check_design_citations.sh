#!/usr/bin/env bash
# The design page's citation check on a small tree (citations/): a name that
# is only part of an identifier, a file that is not there and a path leaving
# the tree each named with its line; the page with only the citations that
# hold is clean.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check="$here/../../scripts/check-design-citations.sh"
# shellcheck source=tests/lint/lib.sh
source "$here/lib.sh"

expect "the fixture" 1 'docs/design.md:4: `src/low/low.h:WAIT_LIMIT`: WAIT_LIMIT does not appear in src/low/low.h
docs/design.md:5: `src/low/gone.h:WAIT_LIMIT_MS`: src/low/gone.h is no file of the tree
docs/design.md:6: `../outside.h:WAIT_LIMIT_MS`: ../outside.h is not a path inside the tree
check-design-citations: 5 citations, 1 files cited, 3 findings' "$here/citations"

# The symbol taken out of the file it is cited in: the citation fails.
cp -r "$here/citations" "$work/renamed"
sed -i 's/low_value/low_number/' "$work/renamed/src/low/low.h"
sed -i '4,$d' "$work/renamed/docs/design.md"
expect "a symbol renamed" 1 'docs/design.md:3: `src/low/low.h:low_value`: low_value does not appear in src/low/low.h
check-design-citations: 2 citations, 1 files cited, 1 findings' "$work/renamed"

# Only the citations that hold: clean.
cp -r "$here/citations" "$work/clean"
sed -i '4,$d' "$work/clean/docs/design.md"
expect "a page whose citations hold" 0 'check-design-citations: 2 citations, 1 files cited, clean' "$work/clean"

rm "$work/clean/docs/design.md"
expect "no design page" 1 "check-design-citations: $work/clean/docs/design.md is missing" "$work/clean"

finish "citation check"
