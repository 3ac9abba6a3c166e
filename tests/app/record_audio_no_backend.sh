#!/usr/bin/env bash
# record_audio_no_backend.sh -- airtime args...
# A headless recording mixes offline: it must start no sound server client, which would make the
# user's PulseAudio folders and connect to the server.
set -uo pipefail
shift 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/tmp"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp" \
  "$@" --data-dir "$work/data" --max-seconds 1 --record-audio "$work/out.wav" >/dev/null 2>"$work/err"
code=$?
[[ $code -eq 0 ]] || { echo "exit code $code"; cat "$work/err"; exit 1; }
[[ -s "$work/out.wav" ]] || { echo "no recording was written"; exit 1; }
made=$(find "$work/home" "$work/tmp" -mindepth 1 2>/dev/null; ls -d "$work/run" 2>/dev/null)
[[ -z "$made" ]] || { echo "the run made sound-system files:"; echo "$made"; exit 1; }
