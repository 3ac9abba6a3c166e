#!/usr/bin/env bash
# run_windowed.sh STDOUT_REGEX [PNG...] -- airtime args...
# Runs the windowed game (under xvfb-run from ctest); expects exit 0, stdout
# matching the regex (when not empty) and each PNG file freshly written.
set -uo pipefail
pattern=$1
shift
pictures=()
while [[ $# -gt 0 && $1 != "--" ]]; do
  pictures+=("$1")
  shift
done
shift
rm -f "${pictures[@]}"
out=$(mktemp)
"$@" >"$out" 2>/dev/null
code=$?
status=0
if [[ $code -ne 0 ]]; then echo "exit code $code, expected 0"; status=1; fi
if [[ -n "$pattern" ]] && ! grep -Eq -- "$pattern" "$out"; then
  echo "stdout does not match /$pattern/:"; cat "$out"; status=1
fi
for p in "${pictures[@]}"; do
  if [[ ! -s "$p" ]] || [[ "$(head -c 4 "$p" | tail -c 3)" != "PNG" ]]; then echo "no PNG written at $p"; status=1; fi
done
rm -f "$out"
exit $status
