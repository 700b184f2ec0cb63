#!/usr/bin/env bash
# Builds the libraries of the browser build (SDL2, SDL2_mixer, SQLite, zlib, pugixml, stb,
# tinygltf) with Emscripten from Debian's source packages, into a prefix cached under ROOT.
#   scripts/web-libs.sh ROOT        prints the prefix (ROOT/prefix-<key>) on stdout, the rest on stderr
# The key covers the emcc version, the source versions and this script, so a second run with
# nothing changed reuses the prefix in a second; the sources are the versions of the desktop
# -dev packages installed here, so both targets build against the same library code.
# Header-only libraries (glm, RapidJSON, fast_float, fmt, nlohmann-json) are copied from the
# installed Debian packages, since the host's /usr/include must never be on the wasm include path.
set -Eeuo pipefail
# A failing command names itself, here and in the library steps (whose logs it then ends), even
# one that prints nothing of its own.
trap 'echo "web-libs: line $LINENO failed (status $?): $BASH_COMMAND" >&2' ERR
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
# The first line of its version text (read whole: head would close the pipe on emcc).
emcc_version="$(emcc --version)"
key_text="${emcc_version%%$'\n'*}"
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
  v="$(dpkg-query -W -f='${Version}' "$p" 2>/dev/null || true)"
  if [ -z "$v" ]; then
    echo "web-libs: $p is not installed (scripts/deps.sh installs it)" >&2
    exit 1
  fi
  key_text+=" $p=$v"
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

# compile_each OBJDIR ROOT COMPILER FLAGS... -- SOURCES...: compiles each source (a path under ROOT)
# into OBJDIR, $jobs at a time; fails when any one fails (its error is in the step's log).
compile_each() {
  local out="$1" root="$2" compiler="$3"
  shift 3
  local flags=()
  while [ "$1" != "--" ]; do flags+=("$1"); shift; done
  shift
  mkdir -p "$out"
  local src running=0 status=0
  for src in "$@"; do
    "$compiler" "${flags[@]}" -c "$root/$src" -o "$out/${src//\//_}.o" &
    if [ $((++running)) -ge "$jobs" ]; then wait -n || status=1; running=$((running - 1)); fi
  done
  while [ $running -gt 0 ]; do wait -n || status=1; running=$((running - 1)); done
  return $status
}

# ---- SDL2: a fixed list of sources with SDL's own SDL_config_emscripten.h, as Emscripten's port ----
# builds it. SDL's CMake configure needs about a second per check under emcc (four to six minutes
# on one core), while the compiles themselves take about a minute of CPU. The list is every source
# of the 2.26 tree that holds code under that config (the others compile to nothing: other
# platforms' renderers and video drivers, and SDL's own libm, which Emscripten's libc stands in
# for); a newer SDL that needs another file fails at the game's link, naming the missing symbol.
# Shared objects are off, as SDL's own CMake build has them for Emscripten: its config names
# dlopen, which aborts the page in a build without dynamic linking, so the dummy loader goes in.
sdl2_sources=(
  src/{SDL,SDL_assert,SDL_dataqueue,SDL_error,SDL_guid,SDL_hints,SDL_list,SDL_log,SDL_utils}.c
  src/atomic/{SDL_atomic,SDL_spinlock}.c
  src/audio/{SDL_audio,SDL_audiocvt,SDL_audiotypecvt,SDL_mixer,SDL_wave}.c
  src/audio/{disk/SDL_diskaudio,dummy/SDL_dummyaudio,emscripten/SDL_emscriptenaudio}.c
  src/cpuinfo/SDL_cpuinfo.c
  src/events/{SDL_clipboardevents,SDL_displayevents,SDL_dropevents,SDL_events,SDL_gesture}.c
  src/events/{SDL_keyboard,SDL_mouse,SDL_quit,SDL_touch,SDL_windowevents}.c
  src/file/SDL_rwops.c src/loadso/dummy/SDL_sysloadso.c src/filesystem/emscripten/SDL_sysfilesystem.c
  src/haptic/SDL_haptic.c src/haptic/dummy/SDL_syshaptic.c src/hidapi/SDL_hidapi.c
  src/joystick/{SDL_gamecontroller,SDL_joystick,controller_type,emscripten/SDL_sysjoystick}.c
  src/locale/{SDL_locale,emscripten/SDL_syslocale}.c src/misc/{SDL_url,emscripten/SDL_sysurl}.c
  src/power/{SDL_power,emscripten/SDL_syspower}.c
  src/render/{SDL_render,SDL_yuv_sw}.c
  src/render/opengles2/{SDL_render_gles2,SDL_shaders_gles2}.c
  src/render/software/{SDL_blendfillrect,SDL_blendline,SDL_blendpoint,SDL_drawline,SDL_drawpoint}.c
  src/render/software/{SDL_render_sw,SDL_rotate,SDL_triangle}.c
  src/sensor/{SDL_sensor,dummy/SDL_dummysensor}.c
  src/stdlib/{SDL_crc16,SDL_crc32,SDL_getenv,SDL_iconv,SDL_malloc,SDL_qsort,SDL_stdlib,SDL_string,SDL_strtokr}.c
  src/thread/SDL_thread.c src/thread/generic/{SDL_syscond,SDL_sysmutex,SDL_syssem,SDL_systhread,SDL_systls}.c
  src/timer/{SDL_timer,unix/SDL_systimer}.c
  src/video/{SDL_RLEaccel,SDL_blit,SDL_blit_0,SDL_blit_1,SDL_blit_A,SDL_blit_N,SDL_blit_auto}.c
  src/video/{SDL_blit_copy,SDL_blit_slow,SDL_bmp,SDL_clipboard,SDL_egl,SDL_fillrect,SDL_pixels}.c
  src/video/{SDL_rect,SDL_shape,SDL_stretch,SDL_surface,SDL_video,SDL_yuv,yuv2rgb/yuv_rgb}.c
  src/video/emscripten/{SDL_emscriptenevents,SDL_emscriptenframebuffer,SDL_emscriptenmouse}.c
  src/video/emscripten/{SDL_emscriptenopengles,SDL_emscriptenvideo}.c
)
build_sdl2() {
  local s="${dir[libsdl2]}" b="$work/build-sdl2"
  compile_each "$b" "$s" emcc $common_flags -DNDEBUG -fvisibility=hidden -w -DSDL_LOADSO_DUMMY -I"$s/include" \
    -idirafter "$s/src/video/khronos" -- "${sdl2_sources[@]}"
  emar rcs "$prefix/lib/libSDL2.a" "$b"/*.o
  mkdir -p "$prefix/include/SDL2"
  cp "$s"/include/*.h "$prefix/include/SDL2/"
  build_mixer
}

# ---- SDL2_mixer: WAV, MP3 by dr_mp3 and Ogg by stb_vorbis (both inside its source), nothing else ----
# Its other codecs' sources compile to nothing without their MUSIC_* switch, so they are left out.
build_mixer() {
  local s="${dir[libsdl2-mixer]}" b="$work/build-mixer"
  compile_each "$b" "$s" emcc $common_flags -DNDEBUG -fvisibility=hidden \
    -DMUSIC_WAV -DMUSIC_MP3_DRMP3 -DMUSIC_OGG -DOGG_USE_STB \
    -I"$s/include" -I"$s/src" -I"$s/src/codecs" -I"$prefix/include/SDL2" -- \
    src/{effect_position,effect_stereoreverse,effects_internal,mixer,music,utils}.c \
    src/codecs/{load_aiff,load_voc,mp3utils,music_drmp3,music_ogg_stb,music_wav}.c
  emar rcs "$prefix/lib/libSDL2_mixer.a" "$b"/*.o
  cp "$s/include/SDL_mixer.h" "$prefix/include/SDL2/"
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
  local s="${dir[zlib]}" b="$work/build-zlib"
  compile_each "$b" "$s" emcc $common_flags -DHAVE_UNISTD_H -- \
    {adler32,compress,crc32,deflate,gzclose,gzlib,gzread,gzwrite,infback,inffast,inflate,inftrees}.c \
    {trees,uncompr,zutil}.c
  emar rcs "$prefix/lib/libz.a" "$b"/*.o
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
  (
    "$@" >"$logs/$name.log" 2>&1
    echo "web-libs: $name built in $(( $(date +%s) - start )) s" >&2
  ) &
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
