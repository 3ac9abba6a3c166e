#!/usr/bin/env bash
# headless_libraries.sh airtime args...
# Runs the game with the loader's trace on and fails if any OGRE, SDL or OpenAL (sound device) library was loaded.
set -uo pipefail
trace=$(mktemp)
LD_DEBUG=libs LD_DEBUG_OUTPUT="$trace" "$@" >/dev/null 2>&1
code=$?
if [[ $code -ne 0 ]]; then
  echo "exit code $code"; rm -f "$trace"*; exit 1
fi
if ! grep -q "calling init" "$trace"*; then
  echo "no loader trace was written"; rm -f "$trace"*; exit 1
fi
if grep -Ei "calling init: .*(ogre|sdl|openal|asound)" "$trace"*; then
  echo "a headless run loaded the renderer's or the sound device's libraries (above)"; rm -f "$trace"*; exit 1
fi
rm -f "$trace"*
