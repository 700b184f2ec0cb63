# Sourced by sanitize.sh and soak.sh: the sanitizer options both run under. UBSan stops at its
# first report; LeakSanitizer skips what the listed system libraries keep (never our own code).
top="${top:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0"
sanitize="-fsanitize=address,undefined -fno-omit-frame-pointer"

# Configures the sanitizer build folder $1 when it has not been configured yet. Warnings stay
# warnings here: under AddressSanitizer GCC 12 reports maybe-uninitialized inside std::regex,
# which the plain build (where they are errors) does not.
configure_sanitizer_build() {
  if [ ! -f "$1/build.ninja" ]; then
    cmake -S "$top" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE="${HOP_BUILD_TYPE:-RelWithDebInfo}" -DHOP_WERROR=OFF \
      -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" \
      -DCMAKE_EXE_LINKER_FLAGS="$sanitize" -DCMAKE_SHARED_LINKER_FLAGS="$sanitize" \
      -DCMAKE_MODULE_LINKER_FLAGS="$sanitize" >/dev/null
  fi
}
