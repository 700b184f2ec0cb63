#!/usr/bin/env bash
# Plays the game headless for a long while under AddressSanitizer and UBSan, on simulated time,
# with random taps, swipes, back keys and trips to the background, across the menu, the maze, the
# runner, the shop and the character list. Not part of ./test (see the README).
#   scripts/soak.sh SECONDS [SEEDS]
# Each of SEEDS seeds (default 4, run side by side) plays SECONDS of simulated time. A seed
# starts in the menu, the maze or the runner by turns; every other launch is given gold and
# hearts, so purchases and the maze's paid help (the solver's record, played to a win) happen
# too. A run that ends early (the back key on the menu leaves the game) is launched again on the
# same data folder, as a player would. Any sanitizer report, crash, exit status other than 0 or
# frame that keeps the main thread busy for over a second (its own processor time, so a busy
# machine does not count) fails the soak. Figures and failures go to stdout; logs and scripts
# stay in build-asan/soak/ (or $HOP_SOAK_DIR).
set -uo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:?usage: scripts/soak.sh SECONDS [SEEDS]}"
seeds="${2:-4}"
build="${HOP_BUILD_DIR:-$top/build-asan}"
out="${HOP_SOAK_DIR:-$build/soak}"
chunk_seconds=600  # simulated seconds of one launch's script

. "$top/scripts/sanitizer-options.sh"
configure_sanitizer_build "$build"
cmake --build "$build" -j "${HOP_JOBS:-6}" --target hopstone resources || exit 1
game="$build/hopstone"

# Writes a random script of about LENGTH simulated seconds: one action then a pause, over and
# over, with a marker every five seconds (a headless screenshot is skipped with a log line that
# names it, so the log tells how far the run got).
make_script() {  # SEED LENGTH
  awk -v seed="$1" -v length_s="$2" 'BEGIN {
    srand(seed); t = 0; mark = 0
    while (t < length_s) {
      if (t >= mark) { printf "screenshot t%05d\n", mark; mark += 5 }
      r = rand()
      if (r < 0.40) {                       # anywhere
        printf "tap %d %d\n", int(rand() * 960), int(rand() * 1920); t += 2 / 60
      } else if (r < 0.58) {                # where buttons sit: the bottom band and the top corners
        y = rand() < 0.7 ? 100 + rand() * 600 : 1650 + rand() * 250
        printf "tap %d %d\n", int(rand() * 960), int(y); t += 2 / 60
      } else if (r < 0.84) {                # a swipe in one of four directions
        x = 200 + rand() * 560; y = 400 + rand() * 1100; d = int(rand() * 4); l = 80 + rand() * 320
        dx = d == 0 ? l : d == 1 ? -l : 0; dy = d == 2 ? l : d == 3 ? -l : 0
        s = 0.1 + rand() * 0.2
        printf "swipe %d %d %d %d %.2f\n", x, y, x + dx, y + dy, s; t += s + 1 / 60
      } else if (r < 0.88) {
        print "key back"
      } else if (r < 0.90) {
        w = rand() * 3; print "background"; printf "wait %.2f\n", w; print "foreground"; t += w
      } else {
        w = rand() * 4; printf "wait %.2f\n", w; t += w
      }
      w = rand() * 0.8; printf "wait %.2f\n", w; t += w
    }
    print "quit"
  }'
}

# Plays one seed; prints "seed S: simulated N s in L launches (K ended by the game), F failures".
soak_seed() {  # SEED
  local seed=$1 dir="$out/seed-$1" played=0 launch=0 early=0 failures=0
  rm -rf "$dir"
  mkdir -p "$dir"
  while [ "$played" -lt "$seconds" ]; do
    local length=$(( seconds - played < chunk_seconds ? seconds - played : chunk_seconds ))
    local name="$dir/launch-$launch" args=(--headless --seed $(( seed * 1000 + launch )))
    case $(( (seed + launch) % 3 )) in
      1) args+=(--scene maze --level $(( (seed * 7 + launch) % 20 ))) ;;
      2) args+=(--scene runner) ;;
    esac
    if [ $(( launch % 2 )) -eq 1 ]; then args+=(--set UserGoldNum=50000 --set UserHeartNum=40); fi
    make_script $(( seed * 1000 + launch )) "$length" > "$name.txt"
    # A launch runs at many times real speed; a hang is cut off and counted as a failure.
    timeout -s KILL $(( length + 120 )) "$game" "${args[@]}" --data-dir "$dir/data" \
      --resource-dir "$build/Resources" --script "$name.txt" --log "$name.log" > "$name.out" 2>&1
    local status=$?
    local reached
    reached=$(grep -o 'screenshot t[0-9]* skipped' "$name.log" 2>/dev/null | tail -1 | tr -dc '0-9')
    reached=$(( 10#${reached:-0} ))
    local problem=""
    [ "$status" -ne 0 ] && problem="exit status $status"
    if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: (Address|Undefined|Leak)' "$name.out"; then
      problem="${problem:+$problem, }sanitizer report"
    fi
    if grep -q "s of the main thread's time" "$name.log" 2>/dev/null; then problem="${problem:+$problem, }a frame over a second"; fi
    if [ -n "$problem" ]; then
      failures=$(( failures + 1 ))
      echo "seed $seed launch $launch (${args[*]}): $problem -- see $name.out and $name.log"
    fi
    grep -qE 'exitGame|the app ends' "$name.log" 2>/dev/null && early=$(( early + 1 ))
    # At least one marker's worth, so a launch that ends at once still moves the soak on.
    played=$(( played + (reached > 5 ? reached : 5) ))
    launch=$(( launch + 1 ))
  done
  echo "seed $seed: simulated $played s in $launch launches ($early left by the game: the back key on the menu, or out of a maze started alone), $failures failures"
  [ "$failures" -eq 0 ]
}

rm -rf "$out"  # figures of an earlier soak with more seeds must not count again
mkdir -p "$out"
start=$(date +%s)
pids=()
for seed in $(seq 1 "$seeds"); do
  soak_seed "$seed" > "$out/seed-$seed.summary" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
cat "$out"/seed-*.summary
total=$(awk '/simulated/ { for (i = 1; i < NF; i++) if ($i == "simulated") sum += $(i + 1) } END { print sum + 0 }' "$out"/seed-*.summary)
echo "soak: $total simulated seconds over $seeds seeds in $(( $(date +%s) - start )) s of real time: $([ $status -eq 0 ] && echo clean || echo FAILED)"
exit $status
