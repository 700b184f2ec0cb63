#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the asset tools need; quick when all are there.
set -euo pipefail

packages=(
  cmake ninja-build pkg-config g++ clang-14 libclang-rt-14-dev
  libsdl2-dev libsdl2-mixer-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libglm-dev libtinygltf-dev libstb-dev libpugixml-dev rapidjson-dev libsqlite3-dev sqlite3 zlib1g-dev
  libfast-float-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev glslang-tools
  libcairo2-dev libpango1.0-dev libmp3lame-dev lame libebur128-dev fontconfig fonts-dejavu-core fonts-noto-cjk
  # The browser build: Emscripten, the tools that unpack and prepare Debian's sources of its
  # libraries (dpkg-source; tclsh makes SQLite's single-file source), the headers tinygltf reads
  # its JSON with, Chromium for the browser test and node to drive it.
  emscripten dpkg-dev tcl nlohmann-json3-dev chromium
)
# node and npm: any node 18 or newer will do (Debian's, or one the machine came with).
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "deps: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The browser test's node packages (puppeteer-core, which drives Debian's Chromium and downloads
# no browser), exactly as the lock file has them; again only when the lock file changed.
top="$(cd "$(dirname "$0")/.." && pwd)"
web_tests="$top/tests/web"
stamp="$web_tests/node_modules/.hop-lock.sha256"
lock_sum="$(sha256sum "$web_tests/package-lock.json" | cut -d' ' -f1)"
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$lock_sum" ]; then
  echo "deps: installing the browser test's node packages"
  (cd "$web_tests" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error >/dev/null)
  echo "$lock_sum" > "$stamp"
fi
