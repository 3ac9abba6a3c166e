#!/usr/bin/env bash
# live_lines.sh AIRTIME ARGS...: `--run -` checks and runs each line of standard input as it arrives.
set -uo pipefail
game=("$@" --run -)
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
fail() { echo "FAIL: $1"; echo "stdout:"; cat "$out"; echo "stderr:"; grep -v '^\[' "$err"; exit 1; }

# run CODE: feeds stdin to the game and checks its exit code.
run() {
  "${game[@]}" >"$out" 2>"$err"
  local code=$?
  [[ $code -eq $1 ]] || fail "exit code $code, expected $1"
}

printf 'set Answer 42\nprint key Answer\nexpect log "Progress store"\n# a comment\n\nexpect key Answer 42' | run 0
grep -q '"value":42' "$out" || fail "the answer to print key"

# Lines before a bad one have run; the bad one is named and ends the run with 2.
printf 'set Answer 42\nprint key Answer\njump 3\nprint key Answer\n' | run 2
[[ $(grep -c '"value":42' "$out") -eq 1 ]] || fail "one answer before the bad line, none after"
grep -q '^stdin:3: unknown command .jump.' "$err" || fail "the bad line named"

printf 'expect key Missing 1\n' | run 1
grep -q '^stdin:1: expect key Missing 1: expected Missing = 1, found the key absent' "$err" || fail "the failed expectation"

head -c 5000 /dev/zero | tr '\0' 'x' | run 2
grep -q '^stdin:1: the line is longer than 4096 bytes' "$err" || fail "the line limit"

run 2 </dev/null
grep -q -- '--run -: standard input cannot carry a live script: it is a character device' "$err" ||
  fail "a device on stdin"

yes '# filler' | head -c 5000000 | run 2
grep -q 'more than 4194304 bytes have arrived' "$err" || fail "the script size limit over the whole run"

printf 'tap 1280 10\n' | run 2
grep -q '^stdin:1: tap: (1280, 10) is outside the 1280x720 window' "$err" || fail "a tap outside the window"
echo ok
