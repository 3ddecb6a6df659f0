# The plan of one simulated year of a PC that is switched off, drawn from a
# seed, for bench/power_year.sh. Run as
#
#   awk -v seed=N -v kind=desktop|laptop|server -v variant=fixed|broad -f power_plan.awk
#
# Time is milliseconds of true time from Monday 2027-01-04 07:00:00, when
# skewadj is installed on a PC that is on. Prints "truth KEY VALUE" lines and
# then the events, one a line, "MS WHAT [VALUES]", in no particular order
# (the driver sorts them by time, stably):
#   on / off            power on (a new boot) / shut down
#   wake / sleep        out of / into suspend (the same boot)
#   auto                an automatic run (the timer: 30 s after power on or
#                       wake, and on every hour of the clock while on)
#   hand NOISE          a correction by hand: the person's reading is off
#                       by NOISE seconds (then set in whole seconds)
#
# Rates are the RTC's, gains positive, in ppm: `run` while the PC is on,
# `off` while it is off or asleep.
#
# desktop, fixed (the row fixed in advance, not to be tuned): on for 8-14 h
#   from 07:00-10:00 on weekdays, off at weekends and for one 14-day
#   holiday; 6-9 corrections by hand at random moments while on, read with
#   0.3 s of noise; the rate while off the rate while on plus -12..+12 ppm.
# desktop, broad: on 4-16 h from 06:00-12:00, on some Saturdays, 0-3
#   holidays of 3-21 days, 3-12 corrections, some of them just after power
#   on, noise 0.1-0.6 s.
# laptop: awake 2-14 h (broad: 0.5-16 h), then asleep or off 1-60 h at
#   random, one break in five a shutdown (broad: 0-100 %); corrections as
#   the desktop's.
# server: always on; corrections as the desktop's.
#
# Every drawing comes from rand() after srand(seed) in a fixed order, so the
# same seed, kind and variant give the same year.
function gauss(   u, v) {
  u = rand(); v = rand(); if (u < 1e-12) u = 1e-12
  return sqrt(-2 * log(u)) * cos(6.283185307179586 * v)
}
function uniform(low, high) { return low + (high - low) * rand() }
function event(at, what) { printf "%.0f %s\n", at, what }
# an interval the PC is on, from START to END ms; its automatic runs
function on_interval(start, end,   hour) {
  count++; on_from[count] = start; on_to[count] = end; on_total += end - start
  event(start + 30000, "auto")
  for (hour = (int((start + 30000) / HOUR) + 1) * HOUR; hour < end; hour += HOUR) event(hour, "auto")
}
BEGIN {
  DAY = 86400000; HOUR = 3600000; YEAR = 365 * DAY
  srand(seed * 7727 + (kind == "desktop" ? 1 : kind == "laptop" ? 2 : 3) + (variant == "broad" ? 10 : 0))
  broad = variant == "broad"
  run = uniform(-60, 60)
  off = run + uniform(-12, 12)
  hands = broad ? 3 + int(rand() * 10) : 6 + int(rand() * 4)
  noise = broad ? uniform(0.1, 0.6) : 0.3
  after_on = broad ? rand() * 0.5 : 0
  printf "truth seed %d\ntruth kind %s\ntruth variant %s\n", seed, kind, variant
  printf "truth run %.6f\ntruth off %.6f\ntruth planned %d\ntruth noise %.3f\n", run, off, hands, noise
  printf "truth phase %.3f\n", 0.3 * gauss() + rand() - 0.5
  count = 0
  if (kind == "desktop") {
    holidays = broad ? int(rand() * 4) : 1
    for (h = 1; h <= holidays; h++) {
      length_days = broad ? 3 + int(rand() * 19) : 14
      first = 30 + int(rand() * (330 - length_days))
      for (d = first; d < first + length_days; d++) holiday[d] = 1
    }
    saturday = broad ? rand() * 0.3 : 0
    for (d = 0; d < 365; d++) {
      weekday = d % 7
      if (d > 0 && (holiday[d] || weekday == 6 || (weekday == 5 && rand() >= saturday))) continue
      start = d == 0 ? 0 : d * DAY + (broad ? uniform(-1, 5) : uniform(0, 3)) * HOUR
      end = start + (broad ? uniform(4, 16) : uniform(8, 14)) * HOUR
      if (d > 0) event(start, "on")
      on_interval(start, end)
      event(end, "off")
    }
  } else if (kind == "laptop") {
    shutdowns = broad ? rand() : 0.2
    start = 0
    while (start < YEAR) {
      end = start + (broad ? uniform(0.5, 16) : uniform(2, 14)) * HOUR
      if (end > YEAR) end = YEAR
      on_interval(start, end)
      down = rand() < shutdowns
      event(end, down ? "off" : "sleep")
      start = end + uniform(1, 60) * HOUR
      if (start < YEAR) event(start, down ? "on" : "wake")
    }
  } else {
    on_interval(0, YEAR)
  }
  # the corrections by hand: distinct intervals on (days for the server),
  # at a random moment inside, a minute clear of its ends
  printf "truth share_off %.6f\n", 1 - on_total / on_to[count]
  for (i = 1; i <= hands; i++) {
    if (kind == "server") {
      do pick = 1 + int(rand() * 364); while (pick in taken)
      taken[pick] = 1
      at = pick * DAY + int(rand() * DAY)
    } else {
      tries = 0
      do pick = 2 + int(rand() * (count - 1)); while ((pick in taken) && ++tries < 1000)
      taken[pick] = 1
      if (rand() < after_on) at = on_from[pick] + 60000 + int(rand() * 600000)
      else at = on_from[pick] + 60000 + int(rand() * (on_to[pick] - on_from[pick] - 120000))
    }
    printf "%.0f hand %.6f\n", at, noise * gauss()
  }
}
