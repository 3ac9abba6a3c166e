#!/usr/bin/env bash
# stop_on_signal.sh SIGNAL EXPECTED_EXIT -- airtime args...
# Starts the game on a script that prints a line and then waits for a day, sends SIGNAL once that
# line has arrived, and checks that the game stops with EXPECTED_EXIT and says where.
set -uo pipefail
signal=$1
expected=$2
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'print scene\nwait 86400\n' >"$work/long.scn"
mkfifo "$work/out"
"$@" --data-dir "$work/data" --run "$work/long.scn" >"$work/out" 2>"$work/err" &
pid=$!
exec 3<"$work/out"
if ! read -r -t 50 line <&3; then
  echo "the game printed nothing"; kill -KILL "$pid"; cat "$work/err"; exit 1
fi
kill -"$signal" "$pid"
wait "$pid"
code=$?
if [[ $code -ne $expected ]]; then
  echo "exit code $code after SIG$signal, expected $expected; stderr:"; cat "$work/err"; exit 1
fi
# The signal may land while the print line is still finishing: either line is where it stopped.
if ! grep -Eq "long.scn:[12]: (print scene|wait 86400): stopped by a signal" "$work/err"; then
  echo "stderr does not say where the run stopped:"; cat "$work/err"; exit 1
fi
