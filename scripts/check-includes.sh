#!/usr/bin/env bash
# The include graph runs down: every `#include "..."` in src/ and tools/ of
# the tree at ROOT (default: this repository) is checked against the layers
# of ROOT/docs/design.md, the fenced block whose info string is `layers`:
#
#   LAYER -> LAYER ...         LAYER includes these, and what they include
#   allow LAYER -> LAYER: WHY  one include across the layers, with its reason
#
# A layer is a folder; a file belongs to the deepest one that holds it. An
# include resolves as the compilers find it: beside the including file, then
# under src/ (every target's path), then under tools/status/ (the status
# tool's). Prints one line per include that climbs up, goes sideways or names
# no file, then a summary; exits 1 on any finding.
set -euo pipefail

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
[ -f docs/design.md ] || { echo "check-includes: $root/docs/design.md is missing" >&2; exit 1; }

rules=$(awk '/^```layers[[:space:]]*$/ { inside = 1; found = 1; next }
             inside && /^```/ { inside = 0; next }
             inside { print }
             END { if (!found) exit 1 }' docs/design.md) ||
  { echo "check-includes: docs/design.md has no \`\`\`layers block" >&2; exit 1; }

# Every quoted include as FILE<TAB>LINE<TAB>NAME.
folders=()
for folder in src tools; do [ -d "$folder" ] && folders+=("$folder"); done
[ ${#folders[@]} -gt 0 ] || { echo "check-includes: $root has neither src/ nor tools/" >&2; exit 1; }
includes=$(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort |
  xargs -r awk '/^[[:space:]]*#[[:space:]]*include[[:space:]]*"/ {
                  name = $0; sub(/^[^"]*"/, "", name); sub(/".*$/, "", name)
                  print FILENAME "\t" FNR "\t" name }')

# Each include with the file it reaches (empty when none), resolved here
# where the tree can be looked at.
resolved=""
while IFS=$'\t' read -r file line name; do
  [ -n "$file" ] || continue
  target=""
  for candidate in "$(dirname "$file")/$name" "src/$name" "tools/status/$name"; do
    if [ -f "$candidate" ]; then
      target=$(realpath -m --relative-to=. "$candidate")
      break
    fi
  done
  resolved+="$file"$'\t'"$line"$'\t'"$name"$'\t'"$target"$'\n'
done <<<"$includes"

printf '%s' "$resolved" | awk -F'\t' -v rules="$rules" '
function trim(text) { sub(/^[[:space:]]+/, "", text); sub(/[[:space:]]+$/, "", text); return text }
function rule_error(text) { print "check-includes: docs/design.md, layers: " text; broken = 1 }
function declare(name) { if (!(name in layer)) { layer[name] = 1; names[++name_count] = name } }
# The layer of a path: the deepest declared folder that holds it.
function layer_of(path,    folder) {
  folder = path
  while (sub(/\/[^\/]*$/, "", folder)) if (folder in layer) return folder
  return ""
}
# Whether from reaches to through the arrows, itself not counted.
function reaches(from, to,    seen, stack, depth, at, count, i, next_layer, parts) {
  depth = 0
  stack[++depth] = from
  while (depth > 0) {
    at = stack[depth--]
    count = split(arrows[at], parts, " ")
    for (i = 1; i <= count; i++) {
      next_layer = parts[i]
      if (next_layer == to) return 1
      if (!(next_layer in seen)) { seen[next_layer] = 1; stack[++depth] = next_layer }
    }
  }
  return 0
}
BEGIN {
  line_count = split(rules, lines, "\n")
  for (n = 1; n <= line_count; n++) {
    text = lines[n]
    sub(/#.*/, "", text)
    text = trim(text)
    if (text == "") continue
    if (text ~ /^allow[[:space:]]/) {
      if (!match(text, /^allow[[:space:]]+[^[:space:]]+[[:space:]]*->[[:space:]]*[^[:space:]:]+[[:space:]]*:[[:space:]]*[^[:space:]]/)) {
        rule_error("\"" lines[n] "\" is not \"allow LAYER -> LAYER: reason\"")
        continue
      }
      pair = text
      sub(/^allow[[:space:]]+/, "", pair)
      sub(/[[:space:]]*:.*/, "", pair)
      split(pair, ends, /[[:space:]]*->[[:space:]]*/)
      declare(ends[1]); declare(ends[2])
      allowed[ends[1] " " ends[2]] = 1
      continue
    }
    if (!match(text, /^[^[:space:]]+[[:space:]]*->/)) {
      rule_error("\"" lines[n] "\" is not \"LAYER -> LAYER ...\"")
      continue
    }
    from = text
    sub(/[[:space:]]*->.*/, "", from)
    declare(from)
    rest = text
    sub(/^[^[:space:]]+[[:space:]]*->[[:space:]]*/, "", rest)
    count = split(rest, targets, /[[:space:]]+/)
    for (i = 1; i <= count; i++) {
      declare(targets[i])
      arrows[from] = arrows[from] " " targets[i]
    }
  }
  if (name_count == 0 && !broken) rule_error("no layer is declared")
  for (i = 1; i <= name_count; i++)
    if (reaches(names[i], names[i])) rule_error(names[i] " reaches itself through the arrows")
  if (broken) exit 1
}
{
  file = $1; line = $2; name = $3; target = $4
  files[file] = 1
  from = layer_of(file)
  if (from == "") {
    if (!(file in unplaced)) { print file ": in no layer of docs/design.md"; unplaced[file] = 1; findings++ }
    next
  }
  if (target == "") { print file ":" line ": \"" name "\" names no file of the tree"; findings++; next }
  to = layer_of(target)
  if (to == "") { print file ":" line ": \"" name "\" is " target ", in no layer of docs/design.md"; findings++; next }
  checked++
  if (from == to || reaches(from, to)) next
  if ((from " " to) in allowed) { excepted++; next }
  how = reaches(to, from) ? "climbs up" : "goes sideways"
  print file ":" line ": " from " includes " to " (\"" name "\"), which " how; findings++
}
END {
  if (broken) exit 1
  file_count = 0
  for (file in files) file_count++
  for (pair in allowed) exception_count++
  printf "check-includes: %d includes in %d files, %d layers, %d exceptions stated (%d includes), ",
         checked + 0, file_count, name_count, exception_count + 0, excepted + 0
  if (findings) { print findings " findings"; exit 1 }
  print "clean"
}'
