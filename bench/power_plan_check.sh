#!/usr/bin/env bash
# A quick check of bench/power_plan.awk (well under a second): over a few
# seeds of each kind, the years it draws are the ones its header gives, so
# that the figures measured on them are figures of those PCs. Prints what is
# wrong and exits 1; prints "plans hold" otherwise.
#
#   bash bench/power_plan_check.sh [SEEDS]    (default 5)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
seeds=${1:-5}
plan() { awk -v seed="$1" -v kind="$2" -v variant="$3" -f "$here/power_plan.awk" | sort -n -k1,1 -s; }
failed=0
for ((seed = 1; seed <= seeds; seed++)); do
  for kind in desktop laptop server; do
    for variant in fixed broad; do
      first=$(plan "$seed" "$kind" "$variant")
      [ "$first" = "$(plan "$seed" "$kind" "$variant")" ] || { echo "seed $seed $kind $variant: drawn twice, not the same"; failed=1; }
      awk -v seed="$seed" -v kind="$kind" -v variant="$variant" '
        function fail(what) { printf "seed %d %s %s: %s\n", seed, kind, variant, what; bad = 1 }
        BEGIN { on = 1; from = 0 }  # installed on a PC that is on
        $1 == "truth" { truth[$2] = $3; next }
        { t = $1; what = $2 }
        what == "on" || what == "wake" { if (on) fail("powered on twice at " t); on = 1; from = t; next_hour = -1
          if (what == "on") ons++ }
        what == "off" || what == "sleep" { if (!on) fail("off twice at " t); on = 0
          if (kind == "desktop" && variant == "fixed" && (t - from < 8 * H || t - from > 14 * H)) fail("on for " (t - from) / H " h")
          if (kind == "laptop" && variant == "fixed" && t < 365 * D && (t - from < 2 * H || t - from > 14 * H)) fail("awake for " (t - from) / H " h")
          down = t }
        (what == "on" || what == "wake") && down != "" { gap = (t - down) / H
          if (kind == "laptop" && (gap < 1 || gap > 60)) fail("off for " gap " h") }
        what == "on" && kind == "desktop" && variant == "fixed" { hour = (t % D) / H; day = int(t / D)
          if (hour < 0 || hour >= 3) fail("on at " hour + 7 " h")
          if (day % 7 >= 5) fail("on at the weekend, day " day)
          seen[day] = 1 }
        what == "auto" { if (!on) fail("a run while off at " t); autos++
          if (t != from + 30000 && t % H) fail("a run neither 30 s after power on nor on the hour at " t) }
        what == "hand" { if (!on) fail("a correction by hand while off at " t); hands++
          if ($3 * $3 > 25 * truth["noise"] * truth["noise"]) fail("a reading off by " $3 " s") }
        END {
          if (truth["run"] < -60 || truth["run"] > 60) fail("rate while on " truth["run"])
          if ((truth["off"] - truth["run"]) ^ 2 > 144) fail("rates differ by " truth["off"] - truth["run"])
          if (variant == "fixed" && (hands < 6 || hands > 9)) fail(hands " corrections by hand")
          if (kind == "server" && (ons || autos != 8760)) fail(autos " runs of a server")
          if (kind == "desktop" && variant == "fixed") {
            # off at weekends and on one holiday of 14 days: ten weekdays missing, together
            for (day = 1; day < 365; day++) if (day % 7 < 5 && !(day in seen)) { missing++; if (!low) low = day; high = day }
            if (missing != 10 || high - low > 13) fail(missing " weekdays off, days " low " to " high)
          }
          exit bad }
      ' H=3600000 D=86400000 <<<"$first" || failed=1
    done
  done
done
[ "$failed" -eq 0 ] && echo "plans hold"
exit "$failed"
