#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the asset tools need; quick when all are there.
# Needs root or a working sudo when something is missing. One progress line per step; the full
# apt output goes to log files under the build folder, named when a step fails.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
logs="${HOP_BUILD_DIR:-$top/build}/logs"

packages=(
  cmake ninja-build pkg-config g++ clang-14 libclang-rt-14-dev
  libsdl2-dev libsdl2-mixer-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libglm-dev libtinygltf-dev libstb-dev libpugixml-dev rapidjson-dev libsqlite3-dev sqlite3 zlib1g-dev
  libfast-float-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev glslang-tools
  libcairo2-dev libpango1.0-dev libharfbuzz-dev libmp3lame-dev lame libebur128-dev fontconfig fonts-dejavu-core fonts-noto-cjk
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
# Installs the missing Debian packages.
install_missing() {
# Debian's sudo drops variables set in front of it, so the frontend goes through env.
as_root=(env DEBIAN_FRONTEND=noninteractive)
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "deps: ${#missing[@]} packages are missing and installing them needs root or a working sudo:" >&2
    echo "deps:   ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo env DEBIAN_FRONTEND=noninteractive)
fi
mkdir -p "$logs"

# step NAME LOG COMMAND...: runs a command with its output in LOG; one line when it is done,
# the log named (and its end shown) when it fails.
step() {
  local name="$1" log="$2"
  shift 2
  local start=$SECONDS
  if ! "$@" >"$log" 2>&1; then
    echo "deps: $name failed after $((SECONDS - start)) s; the full output is in $log" >&2
    tail -n 15 "$log" >&2
    exit 1
  fi
  echo "deps: $name done in $((SECONDS - start)) s"
}

echo "deps: ${#missing[@]} packages to install: ${missing[*]}"
step "apt-get update" "$logs/apt-update.log" "${as_root[@]}" apt-get update
# The download size, from the archive URIs apt would fetch (third field: bytes).
bytes=$({ apt-get install --print-uris -qq --no-install-recommends "${missing[@]}" 2>/dev/null || true; } |
  awk '{ sum += $3 } END { print sum + 0 }')
echo "deps: installing (about $((bytes / 1000000)) MB to download, log in $logs/apt-install.log)"
step "apt-get install" "$logs/apt-install.log" \
  "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}
[ ${#missing[@]} -eq 0 ] || install_missing

# The browser test's node packages (puppeteer-core, which drives Debian's Chromium and downloads
# no browser), exactly as the lock file has them; again only when the lock file changed.
web_tests="$top/tests/web"
stamp="$web_tests/node_modules/.hop-lock.sha256"
lock_sum="$(sha256sum "$web_tests/package-lock.json" | cut -d' ' -f1)"
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$lock_sum" ]; then
  echo "deps: installing the browser test's node packages"
  (cd "$web_tests" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error >/dev/null)
  echo "$lock_sum" > "$stamp"
fi
