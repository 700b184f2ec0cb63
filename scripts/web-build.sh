#!/usr/bin/env bash
# Builds the browser game into build/web/ (or $HOP_BUILD_DIR/web): index.html, page.js, page.css,
# index.js, index.wasm and index.data (the resources). The resources come from the desktop build
# (its tools run on this machine); the libraries from scripts/web-libs.sh, cached in
# build/web-libs/ and rebuilt only when a source version or that script changes.
#   scripts/web-build.sh [-j N]
set -Eeuo pipefail
# A failing command names itself, even one that prints nothing of its own.
trap 'echo "web-build: line $LINENO failed (status $?): $BASH_COMMAND" >&2' ERR
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${HOP_BUILD_DIR:-$top/build}"
jobs="$(nproc 2>/dev/null || echo 2)"
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs="$2"; shift 2 ;;
    -j*) jobs="${1#-j}"; shift ;;
    *) echo "web-build: unknown option $1" >&2; exit 64 ;;
  esac
done
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

"$top/scripts/build.sh" resources -j "$jobs"
prefix="$(HOP_JOBS="$jobs" "$top/scripts/web-libs.sh" "$build/web-libs")"
web="$build/web"
if [ ! -f "$web/build.ninja" ] || ! grep -q "HOP_WEB_PREFIX:PATH=$prefix\$" "$web/CMakeCache.txt"; then
  mkdir -p "$build/logs"
  log="$build/logs/web-configure.log"
  if ! emcmake cmake -S "$top" -B "$web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DHOP_WEB_PREFIX="$prefix" -DHOP_WEB_RESOURCES="$build/Resources" >"$log" 2>&1; then
    echo "web-build: emcmake cmake could not configure $web; the full output is in $log" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
fi
cmake --build "$web" -j "$jobs" --target hopstone number_text_check
echo "web-build: the page is in $web/index.html"
