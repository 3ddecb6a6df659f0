#!/usr/bin/env bash
# Summarises the BENCH lines of one guest boot (bench/vm/run.sh keeps them in
# BINARY_DIR/bench.txt): bash bench/vm/summary.sh FILE. Costs as min / median
# / max over the rounds, with each round's CPU over that round's static true
# and the median CPU over the median true;
# phases as the mean and largest |error| over the settings, with the median
# delay of the update interrupt to an ordinary process in the same settings;
# where skewadj's settings lost their time, from its record of each; how late
# a plain sleep woke.
set -euo pipefail
file=$1

median_of() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) exit; printf "%s %s %s", v[1], (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[NR] }'; }

field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p"; }

# whether the boot gave lines of that kind: a part not run has no table
has() { awk -v k="$1" '$1 == "BENCH" && $2 == k { found = 1 } END { exit !found }' "$file"; }

if has cost; then
  echo "--- cost (CPU = user + sys, ms; ratio = CPU / static true of the same round)"
  printf '%-28s %-22s %-22s %-9s %s\n' command "CPU min/median/max" "ratio min/median/max" "medians" "wall median"
  true_median=$(awk '$2 == "cost" && $3 == "true"' "$file" | field cpu_ms | median_of | awk '{ print $2 }')
  labels=$(awk '$1 == "BENCH" && $2 == "cost" { print $3 }' "$file" | awk '!seen[$0]++')
  for label in $labels; do
    cpu=$(awk -v l="$label" '$2 == "cost" && $3 == l' "$file" | field cpu_ms | median_of)
    wall=$(awk -v l="$label" '$2 == "cost" && $3 == l' "$file" | field wall_ms | median_of)
    ratio=$(paste <(awk -v l="$label" '$2 == "cost" && $3 == l' "$file" | field cpu_ms) \
      <(awk '$2 == "cost" && $3 == "true"' "$file" | field cpu_ms) | awk '{ printf "%.2f\n", $1 / $2 }' | median_of)
    of_medians=$(echo "$cpu" | awk -v t="$true_median" '{ printf "%.2f", $2 / t }')
    printf '%-28s %-22s %-22s %-9s %s ms\n' "$label" "$cpu" "$ratio" "$of_medians" "$(echo "$wall" | awk '{ print $2 }')"
  done
fi

if has phase; then
  echo "--- RTC boundary after a setting (ms; skewadj: shift against the monotonic clock, CLOCK_MONOTONIC_RAW in the service rows; hwclock: against the system clock's second; rt: settings at real-time priority)"
  printf '%-22s %-6s %-4s %-10s %-10s %-26s %-5s %s\n' setting load n "mean |e|" "max |e|" "error min/median/max" rt "interrupt delay median"
  for key in $(awk '$2 == "phase" { print $3 "/" $4 }' "$file" | awk '!seen[$0]++'); do
    tool=${key%/*}; load=${key#*/}
    lines=$(awk -v t="$tool" -v l="$load" '$2 == "phase" && $3 == t && $4 == l' "$file")
    count=$(echo "$lines" | wc -l)
    stats=$(echo "$lines" | field error_ms | awk '{ a = $1 < 0 ? -$1 : $1; s += a; if (a > m) m = a } END { printf "%.2f %.2f", s / NR, m }')
    range=$(echo "$lines" | field error_ms | median_of)
    raised=$(echo "$lines" | field rt | awk '{ s += $1 } END { print NR ? s : "-" }')
    # an RTC without the update interrupt (an I2C chip) has no delay to show
    delay=$(echo "$lines" | field interrupt_delay_ms | { grep -v '^none$' || true; } | median_of | awk '{ print $2 }')
    delay=${delay:-none}
    printf '%-22s %-6s %-4s %-10s %-10s %-26s %-5s %s\n' "$tool" "${load#load=}" "$count" ${stats} "$range" "$raised" "$delay"
  done
  echo "--- the system clock at the RTC's boundary after those settings (ms, its distance from a whole second: mean |e|, largest)"
  for key in $(awk '$2 == "phase" { print $3 "/" $4 }' "$file" | awk '!seen[$0]++'); do
    tool=${key%/*}; load=${key#*/}
    awk -v t="$tool" -v l="$load" '$2 == "phase" && $3 == t && $4 == l' "$file" | field system_at_boundary_ms |
      awk -v t="$tool" -v l="${load#load=}" '{ a = $1 < 0 ? -$1 : $1; s += a; if (a > m) m = a } END { if (NR) printf "%-22s %-6s %-4s %-10.2f %.2f\n", t, l, NR, s / NR, m }'
  done
  unmeasured=$(awk '$2 == "phase-unmeasured"' "$file" | wc -l)
  [ "$unmeasured" = 0 ] || echo "($unmeasured settings left out: rtcprobe found no boundary before or after them)"
fi

if grep -q '^BENCH phase .* sighting_ms=' "$file"; then
  echo "--- where skewadj's settings lost their time (ms, min/median/max over the settings of each row)"
  printf '%-14s %-6s %-22s %-22s %-22s %-22s %s\n' setting load "tick sighted late" "approach woke late" "last sleep woke late" allowance "restart after wake"
  for key in $(awk '$2 == "phase" && / sighting_ms=/ { print $3 "/" $4 }' "$file" | awk '!seen[$0]++'); do
    tool=${key%/*}; load=${key#*/}
    lines=$(awk -v t="$tool" -v l="$load" '$2 == "phase" && $3 == t && $4 == l && / sighting_ms=/' "$file")
    row=
    for name in sighting_ms late_ms last_late_ms allowance_ms restart_after_wake_ms; do
      row="$row $(echo "$lines" | field $name | median_of | tr ' ' /)"
    done
    printf '%-14s %-6s %-22s %-22s %-22s %-22s %s\n' "$tool" "${load#load=}" $row
  done
fi

if has sleep; then
  echo "--- a plain sleep at the setting's priority, no RTC (ms late: mean, min/median/max)"
  for load in $(awk '$2 == "sleep" { print $3 }' "$file" | awk '!seen[$0]++'); do
    lines=$(awk -v l="$load" '$2 == "sleep" && $3 == l' "$file")
    mean=$(echo "$lines" | field late_ms | awk '{ s += $1 } END { printf "%.3f", s / NR }')
    printf '%-6s %s %s\n' "${load#load=}" "$mean" "$(echo "$lines" | field late_ms | median_of)"
  done
fi

if has system-minus-rtc; then
  echo "--- system clock minus RTC after an hour's step (ms, min/median/max)"
  for key in $(awk '$2 == "system-minus-rtc" { print $3 }' "$file" | awk '!seen[$0]++'); do
    printf '%-36s %s\n' "$key" "$(awk -v k="$key" '$2 == "system-minus-rtc" && $3 == k' "$file" | field ms | median_of)"
  done
fi
