#!/usr/bin/env bash
# The design page's citations hold: every `PATH:SYMBOL` in backticks in
# ROOT/docs/design.md (default: this repository) names a file of the tree at
# ROOT in which SYMBOL appears as an identifier (a whole word). PATH is
# relative to ROOT and ends in an extension; one that leaves the tree (an
# absolute path, a `..`) is a finding, never looked at. Prints one line per
# citation that fails, with its line on the page, then a summary; exits 1 on
# any finding.
set -euo pipefail

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
page=docs/design.md
[ -f "$page" ] || { echo "check-design-citations: $root/$page is missing" >&2; exit 1; }

citations=0
findings=0
files=()
# LINE:`PATH:SYMBOL` for each citation, several a line as they come.
while IFS= read -r hit; do
  [ -n "$hit" ] || continue
  line=${hit%%:*}
  citation=${hit#*:}
  citation=${citation#\`}
  citation=${citation%\`}
  path=${citation%:*}
  symbol=${citation##*:}
  citations=$((citations + 1))
  case "/$path/" in
    //* | */../* | */./*)
      echo "$page:$line: \`$citation\`: $path is not a path inside the tree"
      findings=$((findings + 1))
      continue
      ;;
  esac
  if [ ! -f "$path" ]; then
    echo "$page:$line: \`$citation\`: $path is no file of the tree"
    findings=$((findings + 1))
    continue
  fi
  if ! grep -qE "(^|[^A-Za-z0-9_])${symbol}([^A-Za-z0-9_]|\$)" -- "$path"; then
    echo "$page:$line: \`$citation\`: $symbol does not appear in $path"
    findings=$((findings + 1))
    continue
  fi
  files+=("$path")
done < <(grep -noE '`[A-Za-z0-9_.-]+(/[A-Za-z0-9_.-]+)*\.[A-Za-z0-9]+:[A-Za-z_][A-Za-z0-9_]*`' "$page" || true)

file_count=0
[ ${#files[@]} -eq 0 ] || file_count=$(printf '%s\n' "${files[@]}" | sort -u | wc -l)
printf "check-design-citations: %d citations, %d files cited, " "$citations" "$file_count"
if [ "$findings" -ne 0 ]; then
  echo "$findings findings"
  exit 1
fi
echo "clean"
