#!/usr/bin/env bash
# Runs the peer engine benchmark and ours on the same work, pinned to the same cores, interleaved,
# and prints the median ratio ours / peer (below 1: we are faster). Each round runs each program
# twice, mirrored, so that a drift of the machine's speed within the round cancels out.
#   bench/peer.sh [--rounds N] [--cpus LIST]...
# Each --cpus LIST (taskset syntax, e.g. 3 or 3,4) is one set of rounds; by default one core and
# two cores of this process's affinity. The peer's program and build script come from
# ../shared/bench-peers/ beside the checkout (or $HOP_PEERS_DIR); ours is bench_peer_nodes in
# build/ (or $HOP_BUILD_DIR), built when missing.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${HOP_BUILD_DIR:-$top/build}"
peers="${HOP_PEERS_DIR:-$top/../shared/bench-peers}"
rounds=7
cpu_sets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --cpus) cpu_sets+=("$2"); shift 2 ;;
    *) echo "usage: $0 [--rounds N] [--cpus LIST]..." >&2; exit 2 ;;
  esac
done
if [ ! -x "$peers/build-and-run.sh" ]; then
  echo "peer.sh: no peer benchmark at $peers (set HOP_PEERS_DIR)" >&2
  exit 1
fi
if [ ${#cpu_sets[@]} -eq 0 ]; then
  # The first two cores this shell may run on.
  allowed="$(awk '/^Cpus_allowed_list/ { print $2 }' /proc/self/status)"
  mine=()
  for part in ${allowed//,/ }; do
    first="${part%-*}"; last="${part#*-}"
    for ((c = first; c <= last && ${#mine[@]} < 2; c++)); do mine+=("$c"); done
  done
  cpu_sets=("${mine[0]}")
  [ ${#mine[@]} -ge 2 ] && cpu_sets+=("${mine[0]},${mine[1]}")
fi

ours="$build/bench/bench_peer_nodes"
[ -x "$ours" ] || "$top/scripts/build.sh" bench_peer_nodes >/dev/null
peer_out="$(mktemp -d)"
trap 'rm -rf "$peer_out"' EXIT
# Builds the peer (installing its library when missing) and checks that it runs.
OUT="$peer_out" "$peers/build-and-run.sh" true
peer="$peer_out/irrlicht_nodes"

# Milliseconds per frame from a program's line "...: X ms per frame ...".
ms_of() { awk '{ for (i = 2; i <= NF; i++) if ($i == "ms") { print $(i - 1); exit } }'; }

run_ms() { taskset -c "$1" "$2" | ms_of; }
for cpus in "${cpu_sets[@]}"; do
  ratios=()
  for ((r = 1; r <= rounds; r++)); do
    # Each round runs both twice, mirrored (ours, peer, peer, ours; the next round the other way
    # round): a machine whose speed drifts during the round slows both alike.
    if ((r % 2)); then
      a1="$(run_ms "$cpus" "$ours")"; b1="$(run_ms "$cpus" "$peer")"
      b2="$(run_ms "$cpus" "$peer")"; a2="$(run_ms "$cpus" "$ours")"
    else
      b1="$(run_ms "$cpus" "$peer")"; a1="$(run_ms "$cpus" "$ours")"
      a2="$(run_ms "$cpus" "$ours")"; b2="$(run_ms "$cpus" "$peer")"
    fi
    a="$(awk -v x="$a1" -v y="$a2" 'BEGIN { printf "%.3f", (x + y) / 2 }')"
    b="$(awk -v x="$b1" -v y="$b2" 'BEGIN { printf "%.3f", (x + y) / 2 }')"
    ratio="$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", a / b }')"
    ratios+=("$ratio")
    printf 'cpus %-5s round %d: ours %s ms, peer %s ms (means of two), ratio %s\n' "$cpus" "$r" "$a" "$b" "$ratio"
  done
  median="$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')"
  printf 'cpus %-5s ours / peer median over %d rounds: %s\n' "$cpus" "$rounds" "$median"
done
