#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer in its own build
# folder (build-asan/, or $HOP_BUILD_DIR) and runs every test but the libFuzzer smoke runs.
#   scripts/sanitize.sh [ctest options...]     e.g. scripts/sanitize.sh -R PropertyList
# (extra options go to both ctest passes below: the one with leak checks and the GL one).
# Slow, and not part of ./test. Exits non-zero when a test fails or a sanitizer reports.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${HOP_BUILD_DIR:-$top/build-asan}"
jobs="${HOP_JOBS:-6}"

# The tools that build the resources run sanitized too, so the options hold for the build as well.
. "$top/scripts/sanitizer-options.sh"
configure_sanitizer_build "$build"
cmake --build "$build" -j "$jobs"

cd "$build"
start=$(date +%s)
status=0
# The fuzz smoke runs are clang builds with their own sanitizers (label "fuzz"). Tests that draw
# on Mesa (by name: GL, offscreen, window mode, the window rule; tests/gl sets its own) run
# without leak checks: Mesa unloads before the report, so its leaks cannot be told apart by library.
gl_tests="${HOP_GL_TESTS:-GL|[Oo]ffscreen|window_mode|WindowRule}"
ctest --output-on-failure -j "$jobs" --timeout 900 -LE fuzz -E "$gl_tests" "$@" || status=$?
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" \
  ctest --output-on-failure -j "$jobs" --timeout 900 -LE fuzz -R "$gl_tests" "$@" || status=$?
echo "sanitize: tests took $(( $(date +%s) - start )) s"
exit $status
