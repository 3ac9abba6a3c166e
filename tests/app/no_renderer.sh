#!/usr/bin/env bash
# no_renderer.sh AIRTIME: a copy of the game without its window module beside it has no renderer. A picture asked
# of it is refused (exit 2); a plain windowed start says once that there is no window and runs the headless demo.
set -uo pipefail
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$1" "$dir/airtime"
fail() { echo "FAIL: $1"; grep -v '^\[.*\] \[info\] \(Analytics\|Ads\)' "$dir/err"; exit 1; }

"$dir/airtime" --data-dir "$dir/d1" --screenshot "$dir/shot.png" >/dev/null 2>"$dir/err"
code=$?
[[ $code -eq 2 ]] || fail "--screenshot exited $code, expected 2"
grep -q -- "--screenshot $dir/shot.png: skipped: this build has no renderer" "$dir/err" || fail "the reason"
[[ ! -e "$dir/shot.png" ]] || fail "a picture appeared"

printf 'screenshot %s/s.png\n' "$dir" >"$dir/shot.scn"
"$dir/airtime" --data-dir "$dir/d2" --run "$dir/shot.scn" >/dev/null 2>"$dir/err"
code=$?
[[ $code -eq 2 ]] || fail "a script's screenshot exited $code, expected 2"
grep -q "shot.scn:1: screenshot: skipped: this build has no renderer" "$dir/err" || fail "the script's reason"

"$dir/airtime" --data-dir "$dir/d3" --seed 7 >/dev/null 2>"$dir/err"
code=$?
[[ $code -eq 0 ]] || fail "the plain start exited $code, expected 0 (the demo ends by quitting)"
[[ $(grep -c 'No window' "$dir/err") -eq 1 ]] || fail "'No window' said once"
grep -q 'running the headless demo instead' "$dir/err" || fail "the demo announced"
grep -q "Scene 1 'MainMenu' loaded" "$dir/err" || fail "the demo ran to the menu"
echo ok
