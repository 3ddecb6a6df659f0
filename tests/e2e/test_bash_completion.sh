#!/usr/bin/env bash
# The bash completions: what each command line offers at the cursor.
source "$TESTS_DIR/e2e/lib.sh"
completions=$TESTS_DIR/../contrib/bash-completion
set +u  # completion functions run in the user's shell, where unset names are empty
for command in skewadj skewadj-sim skewadj-status; do
  # shellcheck source=/dev/null
  source "$completions/$command"
done
compopt() { :; }  # only valid while readline completes; the offers are what is tested

touch inf.txt info.txt other
mkdir infdir
# A file that the operation "-?" would match as a pattern.
touch -- -x

# command line, with the cursor at its end | the offers, sorted
cases=(
  'skewadj |+h -? -f -h -i -r'
  'skewadj -|-? -f -h -i -r'
  'skewadj +|+h'
  'skewadj -f inf|inf.txt infdir info.txt'
  'skewadj -F i|inf.txt infdir info.txt'
  'skewadj -f inf.txt |+h -h -i -r'
  'skewadj -f inf.txt -|-h -i -r'
  'skewadj -f inf.txt -i |'
  'skewadj -i |'
  'skewadj-sim |--help advance log new off on reboot set show sleep wake'
  'skewadj-sim s|set show sleep'
  'skewadj-sim o|off on'
  'skewadj-sim new o|other'
  'skewadj-sim new pc --|--at --dos-drift --drift --off-drift --offset --rtc-kind --temperature'
  'skewadj-sim new pc --drift |'
  'skewadj-sim new pc --off-drift |'
  'skewadj-sim new pc --temperature |'
  'skewadj-sim set pc --|--dos --dos-drift --drift --fail --off-drift --rtc --rtc-kind --stopped --temperature'
  'skewadj-sim set pc --stopped |no yes'
  'skewadj-sim set pc --temperature |none'
  'skewadj-sim set pc --rtc-kind |keep pc restart'
  'skewadj-sim set pc --fail rtc|rtc-count rtc-read rtc-set'
  'skewadj-sim off pc |'
  'skewadj-sim log pc |--clear'
  'skewadj-sim show pc |'
  'skewadj-sim advance pc |'
  'skewadj-status |--apply-rate --compare --help --history --json --last-run --one-rate --output --prometheus --reading --shutdown --svg -f -n'
  'skewadj-status -f i|inf.txt infdir info.txt'
  'skewadj-status --output o|other'
  'skewadj-status --json --|--help --one-rate --output'
  'skewadj-status --h|--help --history'
  'skewadj-status -n --svg |--help --one-rate --output -f'
  'skewadj-status -n -f inf.txt --prometheus |--help --one-rate --output'
  'skewadj-status --last-run |--help --one-rate --output -f -n'
  'skewadj-status --c|--compare'
  'skewadj-status --compare |--help --one-rate -f'
  'skewadj-status -f inf.txt --compare -|--help --one-rate'
  'skewadj-status --apply-rate |--help --one-rate -f'
  'skewadj-status --one-rate --apply-rate |--help -f'
  'skewadj-status --r|--reading'
  'skewadj-status --reading |'
  'skewadj-status --reading -0.3 |--help --one-rate -f'
  'skewadj-status --one-rate --|--apply-rate --compare --help --history --json --last-run --output --prometheus --reading --svg'
  'skewadj-status -f inf.txt --shutdown |--help'
  'skewadj-status --output o.prom |--help --history --json --last-run --one-rate --prometheus --svg -f -n'
)
for entry in "${cases[@]}"; do
  line=${entry%%|*}
  want=${entry#*|}
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  function=$(complete -p "${COMP_WORDS[0]}" | sed 's/.*-F \([^ ]*\) .*/\1/')
  "$function" || true  # a completion's status means nothing to bash
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ')
  got=${got% }
  [ "$got" = "$want" ] || fail "'$line': offered '$got', want '$want'"
done
[ "$failures" -eq 0 ]
