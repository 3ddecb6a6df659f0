# A year's journal for the drift fit's tests, made without running a year.
# journal LAST_DAY BEFORE AFTER HAND... : the journal of a year from
# 2027-01-04 08:00 up to LAST_DAY, the RTC gaining BEFORE ppm and AFTER ppm
# from day 180 (negative: it loses); corrections by hand as DAY:OFF (OFF:
# seconds the reading is off, fractions standing for a person's reading);
# automatic steps each day by the factor the last correction by hand left.
# With ZERO=check a reading that finds the clock within half a second is a
# check line, the file left as it was; with ZERO=lost it leaves no line.
journal() {
  local last=$1 before=$2 after=$3
  shift 3
  awk -v last="$last" -v before="$before" -v after="$after" -v hands="$*" -v zero="${ZERO:-}" '
    function error_at(day) { return day < 180 ? rate_before * 86400 * day : rate_before * 86400 * 180 + rate_after * 86400 * (day - 180) }
    function stamp(day) { return strftime("%Y-%m-%d %H:%M:%S.000", 1799049600 + day * 86400, 1) }
    function round(x) { return x < 0 ? -int(-x + 0.5) : int(x + 0.5) }
    BEGIN {
      # read as "23e-6" is: the very rate a literal gives
      rate_before = (before "e-6") + 0; rate_after = (after "e-6") + 0
      count = split(hands, list, " ")
      for (i = 1; i <= count; i++) { split(list[i], pair, ":"); off[pair[1]] = pair[2] }
      printf "skewadj journal 1\r\ninstall %s +0 0 0 0 0 +0\r\n", stamp(0)
      factor = 0; residue = 0; steps = 0; runs = 0; auto = 0
      for (day = 1; day <= last; day++) {
        owed = factor * 86400 + residue; step = round(owed); residue = owed - step
        if (step != 0) {
          steps += step; runs++; auto += step
          printf "auto %s %+d %.13g %.13g 0 %d %+d\r\n", stamp(day), step, factor, residue, runs, auto
        }
        if (day in off && zero != "" && round(error_at(day) + steps + off[day]) == 0) {
          if (zero == "check") printf "check %s +0 %.13g %.13g %.7g %d %+d\r\n", stamp(day), factor, residue, -(error_at(day) + steps + off[day]), runs, auto
        } else if (day in off) {
          step = -round(error_at(day) + steps + off[day]); steps += step
          factor = -error_at(day) / (day * 86400)
          printf "manual %s %+d %.13g 0 0 %d %+d\r\n", stamp(day), step, factor, runs, auto
        }
      }
    }'
}
