#!/usr/bin/env bash
# expect_run.sh EXPECTED_EXIT STDERR_REGEX -- airtime args...
# Runs the game and checks its exit code and that stderr matches the regex.
set -uo pipefail
expected=$1
pattern=$2
shift 3
err=$(mktemp)
"$@" 2>"$err" >/dev/null
code=$?
if [[ $code -ne $expected ]]; then
  echo "exit code $code, expected $expected; stderr:"; cat "$err"; rm -f "$err"; exit 1
fi
if [[ -n "$pattern" ]] && ! grep -Eq -- "$pattern" "$err"; then
  echo "stderr does not match /$pattern/:"; cat "$err"; rm -f "$err"; exit 1
fi
rm -f "$err"
