#!/usr/bin/env bash
# Settings made elsewhere, and changes of rate of the same size, on simulated
# PCs (tests/e2e/setting_elsewhere_year.sh): settings of +/-30 to +/-3000 s made a day
# or a month before the correction that finds them, on RTCs of -60 to +60
# ppm; and changes of rate that gather the same seconds over the same month.
# A setting passes when the report offers --apply-rate to restore the rate
# at the next correction or the one after (the first after it may be a
# misreading as well), and every correction by hand after the command is
# within 2 s a month since the last one made (or skewadj itself took the correction beyond 200 ppm as a
# setting, and they are); a change passes when it is named a change and no setting is
# named.
#
#   setting_elsewhere.sh BUILD [JOBS]
#
# Prints one row a year and the counts; exits 1 when a row fails.
set -euo pipefail
build=$(cd "$1" && pwd)
jobs=${2:-8}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# rows: way rate seconds gap find
rows() {
  local seed=0
  for rate in -60 -23 -5 5 23 60; do
    for seconds in 30 -30 300 -300 1000 -1000 3000 -3000; do
      size=${seconds#-}
      # the correction that finds it within skewadj's bound of 200 ppm over
      # the period, else skewadj itself takes it as a setting
      find=$((size <= 300 ? 61 : size <= 1000 ? 100 : 300))
      for gap in 1 30; do
        seed=$((seed + 1))
        echo "set $rate $seconds $gap $find $seed"
        # the same seconds over the same span as a change of rate, where
        # that is a rate a PC clock may change by
        if [ "$gap" -eq 30 ] && [ "$size" -le 300 ]; then echo "change $rate $seconds $gap $find $seed"; fi
      done
    done
  done
}
export YEAR=$here/../tests/e2e/setting_elsewhere_year.sh BUILD=$build WORK=$work
rows | xargs -P "$jobs" -L 1 bash -c '"$YEAR" "$BUILD" "$WORK/$1.$2.$3.$4" "$2" "$3" "$4" "$5" "$1" "$6" >/dev/null 2>&1 || true' _

# within SECONDS@DAYS: no more than 2 s a month since the last correction made
within() { awk -v each="$1" 'BEGIN { split(each, part, "@"); months = part[2] / 30; if (months < 1) months = 1
  exit !(part[1] <= 2 * months && -part[1] <= 2 * months) }'; }

failed=0 passed=0
printf '%-6s %5s %6s %4s %5s  %-8s %5s %5s  %s\n' way ppm s gap find named offer apply "next corrections"
while read -r way rate seconds gap find seed; do
  result=$(cat "$work/$way.$rate.$seconds.$gap/result" 2>/dev/null || echo "none 0 0 failed")
  read -r named offered applied next <<<"$result"
  ok=1
  if [ "$way" = set ]; then
    # skewadj itself takes a correction beyond 200 ppm as a setting: nothing to restore
    [ "$named" = skewadj ] || { [ "$offered" -ge 1 ] && [ "$offered" -le 2 ] && [ "$applied" = 1 ]; } || ok=0
    for each in $next; do within "$each" || ok=0; done
  else
    [ "$named" = change ] || ok=0
  fi
  if [ "$ok" = 1 ]; then passed=$((passed + 1)); mark=""; else failed=$((failed + 1)); mark="  FAILS"; fi
  printf '%-6s %+5d %+6d %4d %5d  %-8s %5s %5s  %s%s\n' "$way" "$rate" "$seconds" "$gap" "$find" "$named" "$offered" "$applied" "$next" "$mark" | tee -a "$work/table"
done < <(rows)
echo "passed $passed, failed $failed; settings named at the first correction after: $(grep -c '^set .* setting ' "$work/table" || true)"
[ "$failed" -eq 0 ]
