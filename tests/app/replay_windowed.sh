#!/usr/bin/env bash
# replay_windowed.sh RIDE.scn -- airtime args...
# A press/release ride recorded headless and ridden again in a window, at 4 times and at the usual speed, ends with
# the same hash of every object's pose at every step: the window's frames and the speed change how steps are
# grouped into frames, never the steps. Skipped (77) without xvfb-run.
set -uo pipefail
ride=$1
shift 2
command -v xvfb-run >/dev/null || { echo "no xvfb-run; skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$1"; for f in "$work"/*.err; do echo "== $f"; tail -20 "$f"; done; exit 1; }
hash_of() { grep -o 'Replay poses: hash [0-9a-f]* over [0-9]* steps' "$1/airtime.log" | tail -1; }

"$@" --headless --scene 2 --seed 5 --data-dir "$work/rec" --run "$ride" --record-replay "$work/ride.rpl" \
  --pose-hash >/dev/null 2>"$work/rec.err" || fail "the recorded ride failed"
recorded=$(hash_of "$work/rec")
[[ -n "$recorded" ]] || fail "the recording logged no pose hash"
for speed in 4 1; do
  xvfb-run -a -s '-screen 0 1280x720x24' "$@" --mute --data-dir "$work/play$speed" --replay "$work/ride.rpl" \
    --replay-speed "$speed" --pose-hash >/dev/null 2>"$work/play$speed.err" || fail "the windowed replay at $speed failed"
  grep -q "Renderer\|OGRE" "$work/play$speed/airtime.log" || fail "the replay at $speed did not open a window"
  replayed=$(hash_of "$work/play$speed")
  [[ "$recorded" == "$replayed" ]] || fail "poses differ at speed $speed: recorded '$recorded', windowed '$replayed'"
done
echo "windowed replays at 4x and 1x: $recorded"
