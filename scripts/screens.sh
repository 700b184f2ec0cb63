#!/usr/bin/env bash
# Renders every screen and popup of the game offscreen, in English and in Chinese, into
# build/screens/<lang>/ (or $HOP_BUILD_DIR/screens), and puts them all on one contact sheet,
# build/screens/contact_sheet.png. The wallet and levels are the widest the store holds, so what
# spills over shows. Usage: scripts/screens.sh [en|zh ...]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${HOP_BUILD_DIR:-$top/build}"
"$top/scripts/build.sh" hopstone hopstone-contactsheet >/dev/null
langs=("$@")
[ ${#langs[@]} -gt 0 ] || langs=(en zh)
out="$build/screens"
rm -rf "$out"
mkdir -p "$out"
# A returning player with the widest numbers (the first-launch reset would empty them).
wide=(--set sdgdsgfdsg=true --set UserGoldNum=999999 --set UserHeartNum=99
      --set MaxReachDifficultLevel=99 --set LastReachDifficultLevel=99)
sheet=()
run() {  # run LANG FLOW [options...]: one script of scripts/screens/ into build/screens/LANG/
  local lang="$1" flow="$2"
  shift 2
  local dir="$out/$lang" data="$out/data-$lang-$flow"
  mkdir -p "$dir" "$data"
  if ! timeout -s KILL 300 "$build/hopstone" --offscreen --lang "$lang" --seed 5 --data-dir "$data" \
      --script "$top/scripts/screens/$flow.txt" --screenshot-dir "$dir" --log "$out/$lang-$flow.log" "$@" \
      >/dev/null 2>&1; then
    echo "screens: $lang/$flow did not run to its end (see $out/$lang-$flow.log)" >&2
  fi
}
for lang in "${langs[@]}"; do
  run "$lang" menu "${wide[@]}"
  # The run starts at the first level (Best stays 99) with the playtest's seed, so its hops land.
  run "$lang" runner "${wide[@]}" --set LastReachDifficultLevel=0 --seed 7 --scene runner
  run "$lang" runner_help --set sdgdsgfdsg=true --set UserGoldNum=999999 --set UserHeartNum=99 --scene runner
  run "$lang" maze --set sdgdsgfdsg=true --set UserGoldNum=999999 --set UserHeartNum=99
  run "$lang" maze_give_up "${wide[@]}"
  run "$lang" toasts --set sdgdsgfdsg=true --set UserGoldNum=100
  for shot in logo menu shop shop_hearts characters characters_unlock start_panel runner_help runner_hud \
      runner_hops runner_pause runner_count_down runner_death maze_rules \
      maze_board maze_help_replay maze_win maze_lose maze_give_up \
      characters_in_use characters_preview toast_not_enough_gold toast_back_again; do
    sheet+=("$lang/$shot=$out/$lang/$shot.png")
  done
done
"$build/hopstone-contactsheet" "$out/contact_sheet.png" 6 240 "${sheet[@]}" || true
echo "contact sheet: $out/contact_sheet.png"
