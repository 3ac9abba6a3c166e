#!/usr/bin/env bash
# data_files.sh -- airtime args...
# Every file the game reads or appends in its data directory, replaced by a FIFO, a link to an endless
# device or a folder: the run neither hangs nor fills memory, says what is wrong with that file, and
# plays on to its end (exit 0). Then a record over its limit is rotated at launch.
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
# At launch a record over 4 MiB becomes NAME.1, whole, and the run starts a new one.
data="$work/rotate"
mkdir -p "$data"
head -c 5000000 /dev/zero | tr '\0' 'x' >"$data/airtime.log"
echo older >"$data/airtime.log.1"
head -c 100 /dev/zero >"$data/events.jsonl"
"$@" --data-dir "$data" --max-seconds 1 >/dev/null 2>"$work/err" || { echo "rotate: the run failed"; failures=$((failures + 1)); }
[[ $(stat -c %s "$data/airtime.log.1") -eq 5000000 ]] || { echo "rotate: airtime.log.1 is not the old log"; failures=$((failures + 1)); }
[[ $(stat -c %s "$data/airtime.log") -lt 100000 ]] || { echo "rotate: airtime.log was not started afresh"; failures=$((failures + 1)); }
[[ ! -e "$data/events.jsonl.1" ]] || { echo "rotate: a small record was rotated"; failures=$((failures + 1)); }
[[ $failures -eq 0 ]]
