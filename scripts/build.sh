#!/usr/bin/env bash
# Configures and builds the whole tree out of source in build/ (or $HOP_BUILD_DIR).
#   scripts/build.sh [TARGET ...] [-j N] [other cmake --build options]
# Bare words are target names; with none, everything is built. The configure step's output goes
# to build/logs/configure.log, named when it fails.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${HOP_BUILD_DIR:-$top/build}"
jobs="$(nproc 2>/dev/null || echo 2)"
targets=()
options=()
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs="$2"; shift 2 ;;
    -j*) jobs="${1#-j}"; shift ;;
    --target) targets+=("$2"); shift 2 ;;
    -*) options+=("$1"); shift ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ ! -f "$build/build.ninja" ]; then
  mkdir -p "$build/logs"
  log="$build/logs/configure.log"
  start=$SECONDS
  if ! cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${HOP_BUILD_TYPE:-RelWithDebInfo}" >"$log" 2>&1; then
    echo "build: cmake could not configure $build; the full output is in $log" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
  echo "build: configured in $((SECONDS - start)) s (log in $log)"
fi
if [ ${#targets[@]} -gt 0 ]; then
  options+=(--target "${targets[@]}")
fi
cmake --build "$build" -j "$jobs" ${options[@]+"${options[@]}"}
