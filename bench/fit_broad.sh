#!/usr/bin/env bash
# How right the fitted drift is about itself over the broad scenario
# (bench/fit_broad_year.sh: any drift within 60 ppm, irregular runs, 5 to 9
# corrections by hand at random, changes of rate, misreadings, long gaps and
# a stopped clock), seeds FIRST to LAST, JOBS years at a time; prints each
# row of the table with its aim. A benchmark, not a test.
#
#   bench/fit_broad.sh [LAST] [JOBS] [FIRST]    (defaults 300, 6, 1)
#
# Over 300 years it takes about 3 minutes with 6 jobs.
# KEEP=FILE keeps each year's line; COMPARE=FILE (an earlier KEEP) adds the
# mean sigma of the same steady years then, for the sharpness row.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
last=${1:-300}
jobs=${2:-6}
first=${3:-1}
build=${BUILD:-$root/build}
# WORK=DIR keeps the years there (made anew) to look into afterwards;
# REFIT=DIR takes the years kept there and only fits them again (the fit
# changes nothing the years' runs did), which takes seconds.
# TABLE=FILE (an earlier KEEP) prints its table again and runs nothing.
if [ -n "${TABLE:-}" ]; then
  work=
elif [ -n "${REFIT:-}" ]; then
  work=$REFIT
elif [ -n "${WORK:-}" ]; then
  work=$WORK
  rm -rf "$work" && mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi

if [ -n "${TABLE:-}" ]; then
  :
elif [ -n "${REFIT:-}" ]; then
  seq "$first" "$last" | xargs -P "$jobs" -I{} sh -c 'cd "$1/$2" && SKEWADJ_MACHINE=sim:$PWD/pc "$0/skewadj-status" --json >status.json || true' "$build" "$work" {}
else
  seq "$first" "$last" | xargs -P "$jobs" -I{} bash "$root/bench/fit_broad_year.sh" "$build" "$work/{}" {}
fi

member() { sed -n "s/^  \"$2\": \(.*\)$/\1/p" "$1" | sed 's/,$//; s/^"//; s/"$//'; }
fact() { sed -n "s/^$2 //p" "$1"; }
# One line a year: seed change change_in_line before after hand_before
# hand_after misread_any fitted? gains sigma named? named_start before_fit
# before_sigma change_day | blunder dates ; | misread date | line start date
# | the dates of the corrections by hand, ;
year_lines() {
for ((seed = first; seed <= last; seed++)); do
  year=$work/$seed
  json=$year/status.json
  truth=$year/truth.txt
  state=$(member "$json" drift_fit)
  blunders=$(member "$json" blunders | grep -o '"date": "[^"]*"' | sed 's/"date": "//; s/"$//' | paste -sd ';' - || true)
  hands=$(grep '^manual ' "$year/skewadj.jnl" | cut -d' ' -f2 | paste -sd ';' - || true)
  printf '%s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s|%s|%s|%s|%s\n' "$seed" "$(fact "$truth" change)" \
    "$(fact "$truth" change_in_line)" "$(fact "$truth" before)" "$(fact "$truth" after)" \
    "$(fact "$truth" hand_before)" "$(fact "$truth" hand_after)" "$(fact "$truth" misread_any)" \
    "$([ "$state" = fitted ] && echo 1 || echo 0)" "$(member "$json" drift_fit_ppm)" \
    "$(member "$json" drift_fit_uncertainty_ppm)" "$(member "$json" rate_change)" \
    "$(member "$json" rate_change_start | cut -c1-10)" "$(member "$json" rate_before_ppm)" \
    "$(member "$json" rate_before_uncertainty_ppm)" "$(fact "$truth" change_day)" \
    "${blunders:--}" "$(fact "$truth" misread)" "$(fact "$truth" install)" "${hands:--}"
done
}
if [ -n "${TABLE:-}" ]; then cat "$TABLE"; else year_lines; fi | tee "${KEEP:-/dev/null}" | awk -v compare="${COMPARE:-}" '
  function abs(x) { return x < 0 ? -x : x }
  function pct(a, b) { return b ? sprintf("%.1f %%", 100 * a / b) : "-" }
  function day_of(date,   parts) { split(date, parts, "-"); return (mktime(parts[1] " " parts[2] " " parts[3] " 12 0 0") - mktime("2027 01 04 12 0 0")) / 86400 }
  BEGIN { if (compare != "") while ((getline line < compare) > 0) { split(line, f, " "); old_sigma[f[1]] = f[11] } }
  { split($0, part, "|"); split(part[1], f, " ")
    seed = f[1]; change = f[3]; before = f[4]; after = f[5]; hb = f[6]; ha = f[7]; misread_any = f[8]
    fitted = f[9]; gains = -f[10]; sigma = f[11]; named = f[12] == "true"; start = f[13]
    before_fit = -f[14]; before_sigma = f[15]; change_day = f[16]
    blunders = part[2]; misread = part[3]; install = part[4]
    # the corrections by hand after the change that it moved by 2 noise
    # sigmas (0.42 s) or more: those that can show it
    shown = 0; count = split(part[5], dates, ";")
    for (i = 1; i <= count; i++) if (dates[i] ~ /^2/ && abs(after - before) * 0.0864 * (day_of(dates[i]) - change_day) >= 2 * 0.4163) shown++
    years++
    if (!fitted) { unfitted++; next }
    pull = (gains - after) / sigma
    install_blamed = index(";" blunders ";", ";" install ";") > 0
    if (!change) {
      steady++; s1 += abs(pull) <= 1; s2 += abs(pull) <= 2; spull += pull; ssigma += sigma
      if (seed in old_sigma) { compared++; osigma += old_sigma[seed]; nsigma += sigma }
    } else {
      changes++; c1 += abs(pull) <= 1; c2 += abs(pull) <= 2
      if (ha >= 1) { seen++; v1 += abs(pull) <= 1; v2 += abs(pull) <= 2 }
      if (!named) {
        unnamed++; usq += pull * pull; if (abs(pull) > uworst) uworst = abs(pull)
        if (ha >= 1) { useen++; vsq += pull * pull; if (abs(pull) > vworst) vworst = abs(pull) }
        if (ha >= 1 && shown >= 1) { ushown++; wsq += pull * pull; if (abs(pull) > wworst) wworst = abs(pull) }
      }
      else {
        nb++; bpull = (before_fit - before) / before_sigma; bsq += bpull * bpull
        off = abs(day_of(start) - change_day); if (off > dworst) dworst = off
      }
      install_in_change += install_blamed
    }
    install_all += install_blamed
    if (misread != "-") {
      misreads++; right += index(";" blunders ";", ";" misread ";") > 0
      n = split(blunders, list, ";"); wrong = 0
      for (i = 1; i <= n; i++) if (list[i] != "-" && list[i] != misread && list[i] != install) wrong = 1
      good_blamed += wrong
    } else if (!misread_any) {
      clean++; false_blunder += blunders != "-"
    }
    if (change && abs(after - before) >= 3 && hb + 1 >= 2 && ha >= 2) { wide++; wide_named += named }
    if (change && abs(after - before) >= 3 && hb + 1 >= 2 && shown >= 2) { shows++; shows_named += named }
  }
  END {
    printf "years %d, fitted %d (too few readings in %d)\n\n", years, years - unfitted, unfitted
    printf "| what | measured | aim |\n|---|---|---|\n"
    printf "| steady years (%d): the rate inside 1 sigma / 2 sigma | %s / %s | 60-76 %% / >= 92 %% |\n", steady, pct(s1, steady), pct(s2, steady)
    printf "| steady years: mean of (fit - true) / sigma | %+.2f | within +/-0.15 |\n", steady ? spull / steady : 0
    printf "| years with a change (%d), the recent rate inside 1 / 2 sigma | %s / %s | >= 60 %% / >= 90 %% |\n", changes, pct(c1, changes), pct(c2, changes)
    printf "| ... of which the change went unnamed (%d): RMS of the error in sigmas | %.2f (worst %.1f) | <= 2 |\n", unnamed, unnamed ? sqrt(usq / unnamed) : 0, uworst
    printf "| ... the same where a correction by hand followed the change (%d): inside 1 / 2 sigma | %s / %s | >= 60 %% / >= 90 %% |\n", seen, pct(v1, seen), pct(v2, seen)
    printf "| ... of these, the change unnamed (%d): RMS of the error in sigmas | %.2f (worst %.1f) | <= 2 |\n", useen, useen ? sqrt(vsq / useen) : 0, vworst
    printf "| ... of these, the change moving the newest correction by 2 noise sigmas or more (%d): RMS of the error in sigmas | %.2f (worst %.1f) | <= 2 |\n", ushown, ushown ? sqrt(wsq / ushown) : 0, wworst
    printf "| rate before a named change (%d): RMS of the error in sigmas | %.2f (change date up to %d days off) | <= 1.5 |\n", nb, nb ? sqrt(bsq / nb) : 0, dworst
    printf "| the install (or setting) called a blunder | %d of %d change years (%d of all) | never |\n", install_in_change, changes, install_all
    printf "| a good reading blamed in a misread year | %d of %d | never |\n", good_blamed, misreads
    printf "| false blunders in years without one | %d of %d (%s) | <= 1 %% |\n", false_blunder, clean, pct(false_blunder, clean)
    printf "| a 4-8 s misreading named at the right reading | %d of %d (%s) | >= 95 %% |\n", right, misreads, pct(right, misreads)
    printf "| a change of >= 3 ppm with >= 2 readings on each side named | %d of %d (%s) | >= 96 %% |\n", wide_named, wide, pct(wide_named, wide)
    printf "| ... of these, with >= 2 corrections after it that it moved by 2 noise sigmas or more | %d of %d (%s) | >= 96 %% |\n", shows_named, shows, pct(shows_named, shows)
    if (compared) printf "| sharpness: mean 1-sigma in steady years | %.4f ppm (%.2fx the compared fit'"'"'s %.4f) | no more than 1.3x |\n", nsigma / compared, nsigma / osigma, osigma / compared
    else printf "| sharpness: mean 1-sigma in steady years | %.4f ppm | no more than 1.3x today'"'"'s |\n", steady ? ssigma / steady : 0
  }'
