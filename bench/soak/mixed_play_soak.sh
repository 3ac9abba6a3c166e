#!/usr/bin/env bash
# Mixed play in one process for HOURS simulated hours (default 3): every 5 simulated minutes it goes round
# the menu, the racing set, free ride and the career, loading each scene afresh (48 loads an hour), with
# the autopilot riding and the ads, analytics and games-service stand-ins as a player meets them. Prints
# the resident memory (VmRSS) after each hour, and the growth per hour after the first (warm-up) hour.
#
#   bench/soak/mixed_play_soak.sh build/default/app/airtime [HOURS]
set -euo pipefail
airtime=$1
hours=${2:-3}
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

# One simulated hour: twelve rounds of 5 simulated minutes over the four places, each ride on the next
# level (a ride the autopilot clears early leaves its scene on the result panel until the next load).
level=0
hour() {
  for _ in $(seq 1 12); do
    level=$((level % 16 + 1))
    printf 'load MainMenu\nwait 30\n'
    printf 'set CurrentLevelRacingNew %d\nload StuntRacing\nautopilot on\nwait 90\n' $((level % 7 + 1))
    printf 'load FreeMode\nautopilot on\nwait 90\n'
    printf 'set CurrentLevel %d\nload StuntCareer\nautopilot on\nwait 90\n' $level
  done
  printf 'print scene\n'
}

# A script file, not a live one: a live script keeps the last MiB of the log for `expect log`, which
# would be measured as growth. The run goes on while its RSS is read after each hour's print line.
for ((h = 1; h <= hours; h++)); do hour; done >"$work/soak.scn"
mkfifo "$work/out"
"$airtime" --headless --seed 11 --consent not-required --data-dir "$work/data" --run "$work/soak.scn" >"$work/out" \
  2>/dev/null &
pid=$!
exec 4<"$work/out"
rss=()
start=$(date +%s)
for ((h = 1; h <= hours; h++)); do
  read -r _ <&4
  rss+=("$(awk '/VmRSS/{print $2}' "/proc/$pid/status")")
  echo "hour $h: VmRSS ${rss[-1]} kB (wall $(($(date +%s) - start)) s)"
done
wait "$pid" || true
if ((hours >= 2)); then
  echo "growth after the first hour: $(((rss[-1] - rss[0]) / (hours - 1))) kB per simulated hour"
fi
