#!/usr/bin/env bash
# Everything skewadj-status says about many years, one file a year and form,
# so that two builds can be compared with diff -r: a change to the tool's
# insides leaves OUT byte for byte the same. The years: SEEDS broad years
# (bench/fit_broad_year.sh, ten of them also taking --apply-rate when it is
# named), five of demo/fit_year.sh's years and the demo's own, and the
# journals the end-to-end tests write (tests/e2e/year_journal.sh). Each form
# runs on a fresh copy of its year: the simulated PC's clock is in its state
# file, so the outputs are the same on every run and every machine.
#
#   bench/status_outputs.sh OUT [SEEDS] [JOBS]    (defaults 60, 6)
#
# BUILD=DIR names the build (default build/). Takes about two minutes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$1
seeds=${2:-60}
jobs=${3:-6}
build=$(cd "${BUILD:-$root/build}" && pwd)
SIM=$build/skewadj-sim
STATUS=$build/skewadj-status
export TZ=UTC LC_ALL=C
unset COLUMNS LINES SKEWADJ_STATUS_ADJTIME
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$out"
mkdir -p "$out" "$work/years"

# --- the years -----------------------------------------------------------------
seq 1 "$seeds" | xargs -P "$jobs" -I{} bash "$root/bench/fit_broad_year.sh" "$build" "$work/years/broad-{}" {}
seq 1 10 | xargs -P "$jobs" -I{} bash "$root/bench/fit_broad_year.sh" "$build" "$work/years/broad-with-{}" {} with
printf '%s\n' 1 2 3 4 5 14 | xargs -P "$jobs" -I{} bash "$root/demo/fit_year.sh" "$build" "$work/years/fit-{}" {}

# The demo's first PC: installed, set right by hand on day 21, run every morning.
demo=$work/years/demo-kept
mkdir -p "$demo"
"$SIM" new "$demo/pc" --at "2027-01-04 08:00:00" --drift 23
(
  cd "$demo"
  export SKEWADJ_MACHINE=sim:$demo/pc
  "$build/skewadj" -i >/dev/null
  for ((day = 1; day <= 365; day++)); do
    "$SIM" advance pc 1d
    "$build/skewadj" >/dev/null
    if [ "$day" -eq 21 ]; then
      off=$("$SIM" show pc | sed -n 's/^rtc-error //p')
      "$build/skewadj" "$(awk -v e="$off" 'BEGIN { r = e < 0 ? int(e - 0.5) : int(e + 0.5); printf "%d", -r }')" >/dev/null
    fi
  done
)

# The end-to-end tests' journals: a year up to each of its corrections and
# beyond, with both signs and a steady rate, its file as the year leaves it.
source "$root/tests/e2e/year_journal.sh"
record() { printf '%s\r\n' "$@"; }
hands="7:0.2 21:-0.3 60:0.1 120:5.2 200:-0.2 260:0.3 320:-0.1"
for last in 7 21 60 120 121 200 260 261 300 320 365; do
  for rates in "23 15" "-23 -15" "23 23" "5 -5"; do
    year=$work/years/journal-$last-${rates/ /_}
    mkdir -p "$year"
    journal "$last" $rates $hands >"$year/skewadj.jnl"
    factor=$(awk -v r="${rates%% *}" 'BEGIN { printf "%20.12f", -r / 1e6 }')
    record "$factor" '      0.000000000000' '          -14.000000' \
      "$(date -u -d "2027-01-04 08:00 UTC $((last > 7 ? 7 : last)) days" '+%m/%d/%Y, %H:%M:%S')" \
      '01/04/2027, 08:00:00' >"$year/skewadj.inf"
    "$SIM" new "$year/pc" --at "$(date -u -d "2027-01-04 09:00:00 UTC $last days" '+%Y-%m-%d %H:%M:%S').500" \
      --offset "$(awk -v r="${rates%% *}" -v d="$last" 'BEGIN { printf "%.3f", r * 86400e-6 * (d % 3) }')"
  done
done

# --- the forms -----------------------------------------------------------------
# form NAME INPUT ARGS...: the tool run on a copy of the year with INPUT as
# its standard input; keeps its output, messages, exit code, the files it
# leaves and the simulated PC's requests.
form() {
  local name=$1 input=$2
  shift 2
  local copy=$work/run-$year_name-$name
  rm -rf "$copy"
  cp -a "$year" "$copy"
  local rc=0
  (cd "$copy" && printf '%b' "$input" | SKEWADJ_MACHINE=sim:$copy/pc "$STATUS" "$@" >stdout 2>stderr) || rc=$?
  {
    printf '== %s: skewadj-status %s\n== exit %d\n== stdout\n' "$name" "$*" "$rc"
    cat "$copy/stdout"
    printf '== stderr\n'
    cat "$copy/stderr"
    for file in skewadj.inf skewadj.jnl report.out; do
      [ -e "$copy/$file" ] || continue
      cmp -s "$copy/$file" "$year/$file" && continue
      printf '== %s afterwards\n' "$file"
      cat "$copy/$file"
    done
    [ -e "$copy/pc" ] && printf '== the PC\n' && "$SIM" log "$copy/pc"
  } >"$out/$year_name/$name"
  rm -rf "$copy"
}

for year in "$work"/years/*; do
  year_name=${year##*/}
  mkdir -p "$out/$year_name"
  # what the year left for itself, the tool's own answers among it
  for file in "$year"/status-* "$year"/skewadj.inf "$year"/skewadj.jnl; do
    [ -e "$file" ] && cp "$file" "$out/$year_name/year-${file##*/}"
  done
  form people '' 
  form people-n '' -n
  form json '' --json
  form json-n '' -n --json
  form prometheus '' --prometheus
  form prometheus-n '' -n --prometheus
  form history '' --history
  form history-n '' -n --history
  form svg '' --svg
  form svg-n '' -n --svg
  form last-run '' --last-run
  form output-json '' --json --output report.out
  form output-svg '' -n --svg --output report.out
  form apply-rate '' --apply-rate
  form compare-enter '\n' --compare
  form compare-typed '12:00:00\n' --compare
done
year=$work/years/broad-1 year_name=usage
mkdir -p "$out/usage"
form help '' --help
form wrong '' --json --history
form no-file '' -f none.inf
echo "$(find "$out" -type f | wc -l) files in $out"
