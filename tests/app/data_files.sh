#!/usr/bin/env bash
# data_files.sh CONTENT -- airtime args...
# Every file the game reads or appends, replaced by a FIFO, a link to an endless device, a folder, a
# file far over the limit for its kind, or a link to a file outside: the run neither hangs nor fills
# memory, says what is wrong with that file, writes nothing through a link, and plays on. Then a record
# over its limit is rotated at launch.
set -uo pipefail
content=$1
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
failed() { echo "$1"; sed 's/^/  /' "$work/err" | tail -5; failures=$((failures + 1)); }

# plant FILE KIND SIZE: puts a thing of that kind where FILE was.
plant() {
  rm -rf "$1"
  case $2 in
    fifo) mkfifo "$1" ;;
    zero) ln -s /dev/zero "$1" ;;
    folder) mkdir "$1" ;;
    big) truncate -s "$3" "$1" ;;
    outside) echo "not the game's" >"$work/outside"; ln -s "$work/outside" "$1" ;;
  esac
}

# check WHAT FILE KIND CODE EXPECTED_CODE NAMED: the run's exit code, at least one and at most three
# lines naming the file (when NAMED), and an outside file left as it was.
check() {
  local what=$1 file=$2 kind=$3 code=$4 expected=$5 named=$6
  [[ $code -eq $expected ]] || { failed "$what as $kind: exit code $code, expected $expected"; return; }
  local lines
  lines=$(grep -c -- "$file" "$work/err")
  if [[ $named == yes && $lines -eq 0 ]]; then failed "$what as $kind: no line names the file"; fi
  if [[ $lines -gt 3 ]]; then failed "$what as $kind: named on $lines lines"; fi
  if [[ $kind == outside && $(cat "$work/outside") != "not the game's" ]]; then
    failed "$what as $kind: the file outside was written through the link"
  fi
}

# The data directory's own files. The limit of each kind: the consent answer 256 bytes, the games
# service's record 1 MiB, the records 4 MiB (rotated at launch); 2 GiB is past all of them.
for name in consent_sdk.txt games_service.txt airtime.log events.jsonl ads_requests.jsonl airtime.lock; do
  for kind in fifo zero folder big outside; do
    data="$work/$name-$kind"
    mkdir -p "$data"
    plant "$data/$name" $kind 2G
    timeout 40 "$@" --data-dir "$data" --max-seconds 3 >/dev/null 2>"$work/err"
    named=yes
    # events.jsonl is written only when a design event is sent, which a splash run does not do; a
    # record far over its limit is rotated, not refused; a kept file read through a link is read.
    # The lock file is never read: one of any size is simply locked.
    if [[ $name == events.jsonl || ($kind == big && $name == *.jsonl) || ($kind == big && $name == airtime.log) ]] ||
      [[ $kind == big && $name == airtime.lock ]] ||
      [[ $kind == outside && ($name == consent_sdk.txt || $name == games_service.txt) ]]; then
      named=no
    fi
    check "$name" "$data/$name" $kind $? 0 $named
  done
done

# The store's journal files beside a good store: set aside, and the store's progress is there.
printf 'set Probe 5\n' >"$work/set.scn"
printf 'expect key Probe 5\nset Probe 6\nexpect key Probe 6\n' >"$work/expect.scn"
for suffix in -wal -shm; do
  for kind in fifo zero folder outside; do
    data="$work/store$suffix-$kind"
    "$@" --data-dir "$data" --run "$work/set.scn" >/dev/null 2>"$work/err" || { failed "store$suffix: setup run"; continue; }
    plant "$data/progress.db$suffix" $kind
    timeout 40 "$@" --data-dir "$data" --run "$work/expect.scn" >/dev/null 2>"$work/err"
    check "progress.db$suffix" "$data/progress.db: its $suffix" $kind $? 0 yes
  done
done

# The replays folder as the Replays page lists it and a career level looks for its ghost (8 MiB each).
printf 'load MainMenu\nwait 1\nclick ReplaysBtn\nwait 1\nset CurrentLevel 1\nload StuntCareer\nwait 5\n' \
  >"$work/replays.scn"
for name in run-000001.rpl best-StuntCareer-1.rpl; do
  for kind in fifo zero folder big; do
    data="$work/replays-$name-$kind"
    mkdir -p "$data/replays"
    plant "$data/replays/$name" $kind 9M
    timeout 40 "$@" --consent not-required --data-dir "$data" --run "$work/replays.scn" >/dev/null 2>"$work/err"
    check "replays/$name" "$data/replays/$name" $kind $? 0 yes
  done
done

# The shipped content, read from a copy: each course set's first file and an arena (1 MiB each).
for row in StuntCareer:courses/career/level01.course FreeMode:courses/freeride/freeride.course \
  SecondMode:courses/race/level01.course DerbyMode:arenas/arena01.arena; do
  scene=${row%%:*} file=${row#*:}
  for kind in fifo zero folder big; do
    copy="$work/content-$kind"
    rm -rf "$copy"
    cp -r "$content" "$copy"
    plant "$copy/$file" $kind 2M
    AIRTIME_CONTENT_DIR="$copy" timeout 40 "$@" --data-dir "$work/data-content" --scene "$scene" --max-seconds 3 \
      >/dev/null 2>"$work/err"
    check "$file" "$copy/$file" $kind $? 0 yes
  done
done

# Files named on the command line are refused with exit 2: a scenario script (4 MiB), a replay (8 MiB).
# A replay names its own seed, so the run gets the executable and --headless only.
for option in --run --replay; do
  for kind in fifo zero folder big; do
    file="$work/arg$option-$kind"
    plant "$file" $kind 9M
    timeout 40 "$1" --headless --data-dir "$work/data-args" "$option" "$file" >/dev/null 2>"$work/err"
    check "$option FILE" "$file" $kind $? 2 yes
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
