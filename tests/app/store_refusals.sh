#!/usr/bin/env bash
# store_refusals.sh CASE -- airtime args...
# busy: a second Airtime on a data directory another one holds is refused before it touches it.
# fsize: under a file-size limit the writes fail, the run goes on and ends "progress not saved" (exit 3).
# fulldisk: a good store on a full disk is loaded (read from a copy), the run says nothing is saved, ends
#   with exit 3, and the store is as it was. Needs a private mount (root); skipped (77) without one.
# diskfills: a windowed run whose disk fills once its window is up plays on through new scenes (their
#   shaders compiled and cached) to "progress not saved" (exit 3), never a SIGBUS from the shader cache's
#   mapped index. Needs a private mount and xvfb-run; skipped (77) without them.
set -uo pipefail
case=$1
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$1; stderr (last lines):"; grep -v 'OGRE: ' "$work/err" | tail -20; exit 1; }
case $case in
  busy)
    mkdir -p "$work/data"
    printf 'set Probe 77\nprint key Probe\n' >"$work/probe.scn"
    flock "$work/data/airtime.lock" "$@" --data-dir "$work/data" --run "$work/probe.scn" >"$work/out" 2>"$work/err"
    code=$?
    [[ $code -eq 3 ]] || fail "exit code $code, expected 3"
    grep -q "another Airtime is using $work/data" "$work/err" || fail "no line says the directory is in use"
    [[ ! -s "$work/out" ]] || fail "the refused run printed: $(cat "$work/out")"
    [[ ! -e "$work/data/progress.db" && ! -e "$work/data/airtime.log" ]] || fail "the refused run wrote files"
    ;;
  fsize)
    for i in $(seq 1 300); do echo "set Probe$((i % 40)) $i"; done >"$work/many.scn"
    echo 'print key Probe1' >>"$work/many.scn"
    # 64 KiB: enough for the store to open, not for 300 commits in its -wal.
    bash -c 'ulimit -f 64; exec "$@"' _ "$@" --data-dir "$work/data" --run "$work/many.scn" >"$work/out" 2>"$work/err"
    code=$?
    [[ $code -eq 3 ]] || fail "exit code $code, expected 3"
    grep -Eq '^progress not saved: Probe[0-9]+( and [0-9]+ more)?$' "$work/err" || fail "no 'progress not saved' line"
    grep -q '"value":281' "$work/out" || fail "the run did not go on to its end: $(cat "$work/out")"
    ;;
  fulldisk)
    if [[ -z "${AIRTIME_IN_MOUNT_NS:-}" ]]; then
      unshare -m true 2>/dev/null || { echo "no private mount namespace here; skipped"; exit 77; }
      AIRTIME_IN_MOUNT_NS=1 exec unshare -m "$0" fulldisk -- "$@"
    fi
    mkdir -p "$work/disk"
    mount -t tmpfs -o size=2m tmpfs "$work/disk" || { echo "cannot mount a tmpfs; skipped"; exit 77; }
    trap 'umount "$work/disk"; rm -rf "$work"' EXIT
    printf 'set TotalPoints 4321\n' >"$work/setup.scn"
    "$@" --data-dir "$work/disk/data" --run "$work/setup.scn" >/dev/null 2>"$work/err" || fail "the setup run failed"
    dd if=/dev/zero of="$work/disk/fill" bs=4k 2>/dev/null
    printf 'expect key TotalPoints 4321\nset Probe 77\n' >"$work/probe.scn"
    "$@" --data-dir "$work/disk/data" --run "$work/probe.scn" >/dev/null 2>"$work/err"
    code=$?
    [[ $code -eq 3 ]] || fail "exit code $code, expected 3"
    grep -q 'its progress is loaded (.*nothing will be saved' "$work/err" || fail "no line says nothing is saved"
    grep -q '^progress not saved: ' "$work/err" || fail "no 'progress not saved' line"
    rm -f "$work/disk/fill"
    printf 'expect key TotalPoints 4321\n' >"$work/check.scn"
    "$@" --data-dir "$work/disk/data" --run "$work/check.scn" >/dev/null 2>"$work/err" || fail "the store changed"
    ;;
  diskfills)
    if [[ -z "${AIRTIME_IN_MOUNT_NS:-}" ]]; then
      unshare -m true 2>/dev/null || { echo "no private mount namespace here; skipped"; exit 77; }
      AIRTIME_IN_MOUNT_NS=1 exec unshare -m "$0" diskfills -- "$@"
    fi
    command -v Xvfb >/dev/null || { echo "no Xvfb; skipped"; exit 77; }
    mkdir -p "$work/disk"
    mount -t tmpfs -o size=64m tmpfs "$work/disk" || { echo "cannot mount a tmpfs; skipped"; exit 77; }
    mkfifo "$work/in" "$work/out" "$work/display"
    # A display of its own, its number read from the server once it is ready.
    Xvfb -displayfd 5 -screen 0 1280x720x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
    xvfb=$!
    trap 'kill "$xvfb"; umount "$work/disk"; rm -rf "$work"' EXIT
    read -r display <"$work/display" || fail "Xvfb did not start"
    # The executable alone: this run has a window.
    DISPLAY=":$display" "$1" --mute --data-dir "$work/disk/data" --run - <"$work/in" >"$work/out" 2>"$work/err" &
    pid=$!
    exec 3>"$work/in" 4<"$work/out"
    printf 'wait 1\nprint scene\n' >&3
    read -r _ <&4 || fail "the run ended before its window was up"
    dd if=/dev/zero of="$work/disk/fill" bs=64k 2>/dev/null
    printf 'load StuntCareer\nwait 2\nload DerbyMode\nwait 2\nload SecondMode\nwait 2\nload FreeMode\nwait 2\n' >&3
    printf 'set Probe 77\n' >&3
    exec 3>&-
    cat <&4 >/dev/null
    wait "$pid"
    code=$?
    [[ $code -eq 3 ]] || fail "exit code $code, expected 3"
    grep -q '^progress not saved: ' "$work/err" || fail "no 'progress not saved' line"
    grep -q "Scene 3 'FreeMode' loaded" "$work/err" || fail "the run did not reach its last scene"
    ;;
  *) echo "unknown case $case"; exit 2 ;;
esac
