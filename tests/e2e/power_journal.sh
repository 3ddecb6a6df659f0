# A desktop's journal with the machine's power history, made without running
# a year: desktop LAST_DAY RUNNING OFF SHUTDOWN HAND... writes the journal
# from Monday 2027-01-04 up to LAST_DAY, the PC on from about 08:00 for 10 h
# on weekdays, off at weekends and for days 100-113; its RTC gaining RUNNING
# ppm while on and OFF ppm while off (negative: it loses). Each day on has
# skewadj's run 30 s after power on and its last hourly run 20 minutes before
# power off; with SHUTDOWN yes, a shutdown line at power off, with no, none
# (the time off unknown within the hour). Corrections by hand as DAY:OFF at
# noon (OFF: seconds the person's reading is off). The factor stays 0, so
# the automatic runs step nothing.
desktop() {
  local last=$1 running=$2 off=$3 shutdown=$4
  shift 4
  awk -v last="$last" -v running="$running" -v off_rate="$off" -v shutdown="$shutdown" -v hands="$*" '
    function round(x) { return x < 0 ? -int(-x + 0.5) : int(x + 0.5) }
    function stamp(at) { return strftime("%Y-%m-%d %H:%M:%S.000", at + round(err + steps), 1) }
    # the clocks move on from now to at, the machine on or off
    function pass(at, on) { if (on) err += (at - now) * rate_on; else err += (at - now) * rate_off; now = at }
    function line(kind, at, step, boot, since) {
      printf "%s %s %+d 0 0 0 0 +0 %s %d 0 -\r\n", kind, stamp(at), step, boot, since * 1000
    }
    BEGIN {
      rate_on = (running "e-6") + 0; rate_off = (off_rate "e-6") + 0
      count = split(hands, list, " ")
      for (i = 1; i <= count; i++) { split(list[i], pair, ":"); hand[pair[1]] = pair[2] }
      midnight = 1799020800; err = 0; steps = 0
      printf "skewadj journal 2\r\n"
      boot_at = midnight + 8 * 3600; now = boot_at + 30
      line("install", now, 0, "boot-0", 30)
      for (day = 0; day <= last; day++) {
        if (day % 7 >= 5 || (day >= 100 && day < 114)) continue
        start = midnight + day * 86400 + 8 * 3600 + (day * 37) % 120 * 60
        boot = "boot-" day
        if (day > 0) { pass(start, 0); pass(start + 30, 1); line("auto", now, 0, boot, 30) }
        if (day in hand) {
          pass(start + 4 * 3600, 1)
          step = -round(err + steps + hand[day]); steps += step
          line("manual", now, step, boot, 4 * 3600)
        }
        pass(start + 10 * 3600 - 1200, 1); line("auto", now, 0, boot, 10 * 3600 - 1200)
        pass(start + 10 * 3600, 1)
        if (shutdown == "yes") line("shutdown", now, 0, boot, 10 * 3600)
      }
    }'
}
