#!/usr/bin/env bash
# Builds the libraries of the browser build (SDL2, SDL2_mixer, SQLite, zlib, pugixml, stb,
# tinygltf) with Emscripten from Debian's source packages, into a prefix cached under ROOT.
#   scripts/web-libs.sh ROOT        prints the prefix (ROOT/prefix-<key>) on stdout, the rest on stderr
# The key covers the emcc version, the source versions and this script, so a second run with
# nothing changed reuses the prefix in a second; the sources are the versions of the desktop
# -dev packages installed here, so both targets build against the same library code.
# Header-only libraries (glm, RapidJSON, fast_float, fmt, nlohmann-json) are copied from the
# installed Debian packages, since the host's /usr/include must never be on the wasm include path.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
root="${1:?usage: web-libs.sh ROOT}"
jobs="${HOP_JOBS:-$(nproc 2>/dev/null || echo 2)}"
mkdir -p "$root"
root="$(cd "$root" && pwd)"

# Debian's emcc looks for its node modules (acorn) in Debian's folder, whichever node is on PATH.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
export EM_CACHE_QUIET=1

# source package -> the installed binary package whose source version is built
declare -A from=(
  [libsdl2]=libsdl2-dev [libsdl2-mixer]=libsdl2-mixer-dev [sqlite3]=libsqlite3-dev
  [zlib]=zlib1g-dev [pugixml]=libpugixml-dev [tinygltf]=libtinygltf-dev [libstb]=libstb-dev
)
headers=(glm rapidjson fast_float fmt nlohmann)
order=(libsdl2 libsdl2-mixer sqlite3 zlib pugixml tinygltf libstb)

declare -A version
key_text="$(emcc --version 2>/dev/null | head -1)"
for src in "${order[@]}"; do
  v="$(dpkg-query -W -f='${source:Version}' "${from[$src]}" 2>/dev/null || true)"
  if [ -z "$v" ]; then
    echo "web-libs: ${from[$src]} is not installed (scripts/deps.sh installs it)" >&2
    exit 1
  fi
  version[$src]="$v"
  key_text+=" $src=$v"
done
for p in libglm-dev rapidjson-dev libfast-float-dev libfmt-dev nlohmann-json3-dev; do
  key_text+=" $p=$(dpkg-query -W -f='${Version}' "$p" 2>/dev/null)"
done
key_text+=" $(sha256sum "$0" | cut -c1-16)"
key="$(printf '%s' "$key_text" | sha256sum | cut -c1-16)"
prefix="$root/prefix-$key"
if [ -f "$prefix/.complete" ]; then
  echo "web-libs: cached libraries in $prefix" >&2
  echo "$prefix"
  exit 0
fi

start=$(date +%s)
work="$root/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/lists/partial" "$work/src" "$prefix/include" "$prefix/lib"
logs="$work/logs"
mkdir -p "$logs"

# ---- Sources: apt-get source through a private list, leaving the system's apt setup alone ----
cat > "$work/apt/sources.list" <<'EOF'
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian bookworm-updates main
deb-src http://deb.debian.org/debian-security bookworm-security main
EOF
apt_opts=(-o "Dir::Etc::sourcelist=$work/apt/sources.list" -o "Dir::Etc::sourceparts=-"
          -o "Dir::State::Lists=$work/apt/lists" -o "Debug::NoLocking=1")
apt-get "${apt_opts[@]}" update -qq >"$logs/apt.log" 2>&1 || { cat "$logs/apt.log" >&2; exit 1; }
wanted=()
for src in "${order[@]}"; do wanted+=("$src=${version[$src]}"); done
(cd "$work/src" && apt-get "${apt_opts[@]}" source --download-only "${wanted[@]}") >>"$logs/apt.log" 2>&1 ||
  { cat "$logs/apt.log" >&2; exit 1; }
declare -A dir
for src in "${order[@]}"; do
  upstream="${version[$src]#*:}"
  dsc="$(ls "$work/src/${src}_${upstream}.dsc")"
  (cd "$work/src" && dpkg-source --no-check -x "$dsc" "$src" >>"$logs/apt.log" 2>&1)
  dir[$src]="$work/src/$src"
done

for h in "${headers[@]}"; do cp -r "/usr/include/$h" "$prefix/include/"; done

common_flags="-O2"
toolchain="$(dirname "$(readlink -f "$(command -v emcc)")")/cmake/Modules/Platform/Emscripten.cmake"
[ -f "$toolchain" ] || toolchain="/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake"
cmake_web=(cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
           -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF)

# ---- SDL2: its configure is slow under emcc (a second per check), so it starts first ----
build_sdl2() {
  # Its checks only compile, never link: a link under emcc also runs its JavaScript compiler, which
  # made this configure take three times as long. For 2.26.5 the SDL_config.h written is the same
  # byte for byte either way (Emscripten's libc has what the link checks look for).
  "${cmake_web[@]}" -S "${dir[libsdl2]}" -B "$work/build-sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
    -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON -DSDL_STATIC_PIC=OFF -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY
  cmake --build "$work/build-sdl2" -j "$jobs"
  cmake --install "$work/build-sdl2"
  # SDL2_mixer: MP3 by dr_mp3 and Ogg by stb_vorbis (both inside its source), nothing else.
  "${cmake_web[@]}" -S "${dir[libsdl2-mixer]}" -B "$work/build-mixer" -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
    -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
    -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
    -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_WAVPACK=OFF
  cmake --build "$work/build-mixer" -j "$jobs"
  cmake --install "$work/build-mixer"
}

# ---- SQLite: the amalgamation is generated by the host tools (tclsh), then compiled by emcc ----
build_sqlite() {
  local b="$work/build-sqlite"
  mkdir -p "$b"
  (cd "$b" && "${dir[sqlite3]}/configure" --disable-tcl >/dev/null && make sqlite3.c)
  emcc $common_flags -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -DSQLITE_ENABLE_COLUMN_METADATA \
    -c "$b/sqlite3.c" -o "$b/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$b/sqlite3ext.h" "$prefix/include/"
}

# ---- zlib, pugixml: a handful of sources each, compiled directly ----
build_zlib() {
  local s="${dir[zlib]}" b="$work/build-zlib" objs=()
  mkdir -p "$b"
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
           trees uncompr zutil; do
    emcc $common_flags -DHAVE_UNISTD_H -c "$s/$f.c" -o "$b/$f.o"
    objs+=("$b/$f.o")
  done
  emar rcs "$prefix/lib/libz.a" "${objs[@]}"
  cp "$s/zlib.h" "$s/zconf.h" "$prefix/include/"
}

build_pugixml() {
  local s="${dir[pugixml]}" b="$work/build-pugixml"
  mkdir -p "$b"
  em++ $common_flags -fexceptions -c "$s/src/pugixml.cpp" -o "$b/pugixml.o"
  emar rcs "$prefix/lib/libpugixml.a" "$b/pugixml.o"
  cp "$s/src/pugixml.hpp" "$s/src/pugiconfig.hpp" "$prefix/include/"
}

# ---- stb: Debian's own Makefile (one implementation per header) with emcc ----
build_stb() {
  local s="${dir[libstb]}"
  # stb_dxt.c calls memcpy without including string.h, which clang refuses by default.
  make -C "$s" -j "$jobs" libstb.a CC=emcc AR=emar MULTIARCH=wasm32-emscripten \
    CFLAGS="$common_flags -Wno-error=implicit-function-declaration -w"
  cp "$s/libstb.a" "$prefix/lib/"
  mkdir -p "$prefix/include/stb"
  cp "$s"/*.h "$s/deprecated/stb.h" "$prefix/include/stb/"
  cp "$s/stb_vorbis.c" "$prefix/include/stb/stb_vorbis.h"
}

# ---- tinygltf: Debian's library source (its JSON from nlohmann-json, its images from stb) ----
build_tinygltf() {
  local s="${dir[tinygltf]}" b="$work/build-tinygltf"
  mkdir -p "$b"
  # The model loader catches what tinygltf throws, so exceptions are on.
  em++ $common_flags -std=c++17 -fexceptions -I"$prefix/include" -I"${dir[libstb]}" \
    -c "$s/tiny_gltf.cpp" -o "$b/tiny_gltf.o"
  emar rcs "$prefix/lib/libtinygltf.a" "$b/tiny_gltf.o"
  cp "$s/tiny_gltf.h" "$prefix/include/"
}

pids=()
names=()
run_step() {
  local name="$1"
  shift
  ("$@") >"$logs/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
}
run_step sdl2 build_sdl2
run_step sqlite build_sqlite
run_step zlib build_zlib
run_step pugixml build_pugixml
run_step stb build_stb
run_step tinygltf build_tinygltf
status=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "web-libs: ${names[$i]} failed, see $logs/${names[$i]}.log" >&2
    tail -20 "$logs/${names[$i]}.log" >&2
    status=1
  fi
done
[ $status -eq 0 ] || exit 1

printf '%s\n' "$key_text" > "$prefix/.complete"
rm -rf "$work/src" "$work/build-"*
# Prefixes of other keys (older versions, an older script) are not used again.
for old in "$root"/prefix-* "$root"/work-*; do
  case "$old" in "$prefix" | "$work") ;; *) rm -rf "$old" ;; esac
done
echo "web-libs: built in $(( $(date +%s) - start )) s into $prefix" >&2
echo "$prefix"
