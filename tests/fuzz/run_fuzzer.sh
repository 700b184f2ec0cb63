#!/usr/bin/env bash
# Runs one fuzz target for a while over its seed corpus: run_fuzzer.sh BINARY SEEDS WORKDIR SECONDS
# New inputs go to WORKDIR/corpus (the seeds in the source tree are never written); a crash
# leaves its input in WORKDIR as crash-* and fails the run.
set -euo pipefail
binary="$1" seeds="$2" work="$3" seconds="${4:-10}"
[ -x "$binary" ] || { echo "fuzz: $binary is not built" >&2; exit 1; }
[ -d "$seeds" ] && [ -n "$(ls -A "$seeds")" ] || { echo "fuzz: no seed corpus in $seeds" >&2; exit 1; }
mkdir -p "$work/corpus"
binary="$(realpath "$binary")" seeds="$(realpath "$seeds")" work="$(realpath "$work")"
cd "$work"
# A quarter of AddressSanitizer's default quarantine of freed memory (256 MB): a short run still
# catches a use after free of anything freed in the last 64 MB, and the fuzzer's peak memory is a
# third of what it was (the model fuzzer: 460 MB down to 170 MB), so parallel tests stay light.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:quarantine_size_mb=64}"
exec "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=262144 \
     -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "$seeds"
