#!/usr/bin/env bash
# data_files.sh -- airtime args...
# Every file the game reads or appends in its data directory, replaced by a FIFO, a link to an endless
# device or a folder: the run neither hangs nor fills memory, says what is wrong with that file, and
# plays on to its end (exit 0).
set -uo pipefail
shift 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
for name in consent_sdk.txt games_service.txt airtime.log events.jsonl ads_requests.jsonl; do
  for kind in fifo zero folder; do
    data="$work/$name-$kind"
    mkdir -p "$data"
    case $kind in
      fifo) mkfifo "$data/$name" ;;
      zero) ln -s /dev/zero "$data/$name" ;;
      folder) mkdir "$data/$name" ;;
    esac
    timeout 40 "$@" --data-dir "$data" --max-seconds 3 >/dev/null 2>"$work/err"
    code=$?
    if [[ $code -ne 0 ]]; then
      echo "$name as $kind: exit code $code"; sed 's/^/  /' "$work/err" | tail -5; failures=$((failures + 1)); continue
    fi
    # events.jsonl is written only when a design event is sent, which a splash run does not do.
    if [[ $name != events.jsonl ]] && ! grep -q "$data/$name" "$work/err"; then
      echo "$name as $kind: no line names the file"; failures=$((failures + 1))
    fi
    lines=$(grep -c "$data/$name" "$work/err")
    if [[ $lines -gt 3 ]]; then echo "$name as $kind: named on $lines lines"; failures=$((failures + 1)); fi
  done
done
[[ $failures -eq 0 ]]
