#!/usr/bin/env bash
# replay_round_trip.sh RIDE.scn -- airtime args...
# A press/release ride recorded and ridden again from its replay, each in a fresh data directory, ends with the
# same hash of every object's pose at every step and the bike where the ride left it; another ride's hash
# differs (the hash sees the bike), an autopilot ride and a ride with a Reset press replay the same. A replay's script may only watch, and a damaged replay is refused, exit 2.
set -uo pipefail
ride=$1
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$1"; for f in "$work"/*.err; do echo "== $f"; cat "$f"; done; exit 1; }
hash_of() { grep -o 'Replay poses: hash [0-9a-f]* over [0-9]* steps' "$1/airtime.log" | tail -1; }

"$@" --headless --scene 2 --seed 5 --data-dir "$work/rec" --run "$ride" --record-replay "$work/ride.rpl" \
  --pose-hash >"$work/rec.out" 2>"$work/rec.err" || fail "the recorded ride failed"
[[ -s "$work/ride.rpl" ]] || fail "no replay was written"
ls "$work" | grep -q 'tmp-' && fail "a temporary was left beside the replay"
tail -1 "$work/rec.out" >"$work/rec.bike"
printf 'wait 20\n' >"$work/watch.scn"
"$@" --headless --data-dir "$work/play" --replay "$work/ride.rpl" --pose-hash >"$work/play.out" 2>"$work/play.err" \
  || fail "the replay failed"
recorded=$(hash_of "$work/rec")
replayed=$(hash_of "$work/play")
[[ -n "$recorded" && "$recorded" == "$replayed" ]] || fail "poses differ: recorded '$recorded', replayed '$replayed'"

# Watched by a script: the bike stands where the recorded ride left it.
grep -q '"found":true' "$work/rec.bike" || fail "the ride's bike was not found: $(cat "$work/rec.bike")"
steps=$(grep -o 'over [0-9]* steps' <<<"$recorded" | grep -o '[0-9]*')
printf 'frames %s\nprint object bike0\n' "$steps" >"$work/look.scn"
"$@" --headless --data-dir "$work/look" --replay "$work/ride.rpl" --run "$work/look.scn" >"$work/look.out" \
  2>"$work/look.err" || fail "the watched replay failed"
diff "$work/rec.bike" "$work/look.out" >/dev/null || fail "bike at the end: $(cat "$work/rec.bike") vs $(cat "$work/look.out")"

sed 's/^wait 2$/wait 2.5/' "$ride" >"$work/other.scn"
"$@" --headless --scene 2 --seed 5 --data-dir "$work/other" --run "$work/other.scn" --record-replay "$work/other.rpl" \
  --pose-hash >/dev/null 2>"$work/other.err" || fail "the other ride failed"
[[ "$(hash_of "$work/other")" != "$recorded" ]] || fail "another ride hashed the same: the hash misses the bike"

# An autopilot ride is kept as "the autopilot rode these steps" and ridden by it again: the same poses, the
# level cleared in the replay too.
"$@" --headless --scene 2 --seed 5 --autopilot --max-seconds 60 --data-dir "$work/auto" \
  --record-replay "$work/auto.rpl" --pose-hash >/dev/null 2>"$work/auto.err" || fail "the autopilot ride failed"
"$@" --headless --data-dir "$work/autoplay" --replay "$work/auto.rpl" --pose-hash >/dev/null 2>"$work/autoplay.err" \
  || fail "the autopilot replay failed"
grep -q "Replay saved: $work/auto.rpl (3600 steps, 1 input runs, finished)" "$work/auto/airtime.log" \
  || fail "the autopilot ride was not kept as finished"
[[ "$(hash_of "$work/auto")" == "$(hash_of "$work/autoplay")" ]] || fail "the autopilot replay rode elsewhere"
grep -q "Analytics: clear_career1_overall" "$work/autoplay/airtime.log" || fail "the autopilot replay did not clear the level"

# Reset is a button, not a held input: the replay presses it again where the rider pressed it, in a ride
# and in the in-game recording of the same ride (kept in replays/).
printf 'wait 1\npress throttle\nwait 3\nclick ResetCar\nwait 2\nrelease throttle\nwait 1\n' >"$work/reset.scn"
"$@" --headless --scene 2 --seed 5 --data-dir "$work/reset" --run "$work/reset.scn" --record-replay "$work/reset.rpl" \
  --pose-hash >/dev/null 2>"$work/reset.err" || fail "the ride with a reset failed"
sed '/click/d' "$work/reset.scn" >"$work/noreset.scn"
"$@" --headless --scene 2 --seed 5 --data-dir "$work/noreset" --run "$work/noreset.scn" \
  --record-replay "$work/noreset.rpl" --pose-hash >/dev/null \
  2>"$work/noreset.err" || fail "the ride without a reset failed"
[[ "$(hash_of "$work/noreset")" != "$(hash_of "$work/reset")" ]] || fail "the ride's Reset moved nothing"
kept=$(ls "$work/reset/replays"/run-*.rpl 2>/dev/null | head -1)
[[ -n "$kept" ]] || fail "the ride with a reset was not kept in replays/"
for rpl in "$work/reset.rpl" "$kept"; do
  rm -rf "$work/resetplay"
  "$@" --headless --data-dir "$work/resetplay" --replay "$rpl" --pose-hash >/dev/null 2>"$work/resetplay.err" \
    || fail "the replay with a reset failed: $rpl"
  [[ "$(hash_of "$work/reset")" == "$(hash_of "$work/resetplay")" ]] \
    || fail "a replay with a reset rode elsewhere: $rpl: $(hash_of "$work/reset") vs $(hash_of "$work/resetplay")"
done

printf 'press throttle\n' >"$work/steer.scn"
"$@" --headless --data-dir "$work/steer" --replay "$work/ride.rpl" --run "$work/steer.scn" 2>"$work/steer.err" >/dev/null
code=$?
[[ $code -eq 2 ]] || fail "a steering script beside a replay: exit $code, expected 2"
grep -q "steer.scn:1: press throttle: a replay's script may only wait, frames, print, expect and screenshot" \
  "$work/steer.err" || fail "the steering script was not refused by its line"

head -c 40 "$work/ride.rpl" >"$work/cut.rpl"
"$@" --headless --data-dir "$work/cut" --replay "$work/cut.rpl" 2>"$work/cut.err" >/dev/null
code=$?
[[ $code -eq 2 ]] || fail "a truncated replay: exit $code, expected 2"
grep -q "airtime: $work/cut.rpl: " "$work/cut.err" || fail "the truncated replay was not refused as FILE: reason"
[[ ! -e "$work/cut/progress.db" ]] || fail "the refused replay touched its data directory"
exit 0
