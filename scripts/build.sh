#!/usr/bin/env bash
# Configures and builds the whole tree out of source in build/ (or $HOP_BUILD_DIR).
#   scripts/build.sh [TARGET ...] [-j N] [other cmake --build options]
# Bare words are target names; with none, everything is built.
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
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${HOP_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
fi
if [ ${#targets[@]} -gt 0 ]; then
  options+=(--target "${targets[@]}")
fi
cmake --build "$build" -j "$jobs" ${options[@]+"${options[@]}"}
