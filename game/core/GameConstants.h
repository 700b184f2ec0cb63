// The storage keys and event names every part of the game shares.
#pragma once

// Storage keys (formats and defaults are described with GameApplication).
constexpr const char* KEY_MAX_REACH_DIFFICULT_LEVEL = "MaxReachDifficultLevel";
constexpr const char* KEY_LAST_REACH_DIFFICULT_LEVEL = "LastReachDifficultLevel";
constexpr const char* KEY_USER_HEART_NUM = "UserHeartNum";
constexpr const char* KEY_USER_GOLD_NUM = "UserGoldNum";
constexpr const char* KEY_USER_ROLE_DATA = "UserRoleData";
constexpr const char* KEY_USER_DEFAULT_ROLE_ID = "UserDefaultRoleID";
constexpr const char* KEY_USER_SELECT_ROLE_ID = "USER_SELECT_ROLE_ID";
constexpr const char* KEY_USER_UUID = "USER_UUID";
constexpr const char* KEY_RAINBOW_VALUE = "rainbow_value";
constexpr const char* KEY_USER_MAZE_LEVEL = "UserMazeLevel";

// Events, all sent without payload; a listener re-reads what it needs from the store. Each says who
// sends it → who hears it. "VELLOX" stands for the maze in these names and "ADA" for the return to
// the foreground; the texts are kept as they are because listeners match them by text.
/// the application going to the background in a run → the runner HUD pauses.
constexpr const char* EVENT_GAME_PAUSE = "GAME_PAUSE";
/// the pause popup's Continue → the runner HUD starts the count-down.
constexpr const char* EVENT_RUNNER_RECOVER_PAUSE = "RUNNER_RECOVER_PAUSE";
/// the pause popup once it has slid out → the runner HUD's resume.
constexpr const char* EVENT_RUNNER_PAUSE_RESUME = "RUNNER_PAUSE_RESUME";
/// the run controller when the runner dies → the runner HUD's lose sequence.
constexpr const char* EVENT_RUNNER_LOSE = "RUNNER_LOSE";
/// the death popup's revive → the runner HUD brings the run back.
constexpr const char* EVENT_CHANGE_RAINBOW_CHANGE_LIFE_STATUS = "CHANGE_RAINBOW_CHANGE_LIFE_STATUS";
/// the shop after a purchase → the runner HUD (onShopBuyEvenet).
constexpr const char* EVENT_RUNNER_ADD_PRODUCT = "RUNNER_ADD_PRODUCT";
/// the terrain layer when the best level rises → the info layer.
constexpr const char* EVENT_MAX_DISTANCE_CHANGE = "MAX_DISTANCE_CHANGE";
/// every gold change (shop, pick-ups, maze rewards and help, unlocks) → the info layer.
constexpr const char* EVENT_GOLD_CHANGE = "GOLD_CHANGE";
/// every heart change (shop, pick-ups, maze rewards, revive) → the info layer.
constexpr const char* EVENT_HEART_CHANGE = "HEART_CHANGE";
/// the shop → the start panel's gold number.
constexpr const char* EVENT_START_GOLD_CHANGE = "START_GOLD_CHANGE";
/// the shop → the start panel's heart number.
constexpr const char* EVENT_START_HEART_CHANGE = "START_HEART_CHANGE";
/// the terrain layer after a side hop → the skill button's charge.
constexpr const char* EVENT_RAINBOW_COLUMN_VALUE_CHANGE = "RAINBOW_COLUMN_VALUE_CHANGE";
/// the terrain layer after a forward hop → the skill button's charge.
constexpr const char* EVENT_RAINBOW_ROW_VALUE_CHANGE = "RAINBOW_ROW_VALUE_CHANGE";
/// the maze scene when the board is cleared → the maze HUD pays and opens the win popup.
constexpr const char* EVENT_VELLOX_WIN = "VELLOX_WIN";
/// the maze scene when the player is stuck with cells left → the maze HUD's lose popup.
constexpr const char* EVENT_VELLOX_LOSE = "VELLOX_LOSE";
/// the maze scene when a help replay ends → the maze HUD.
constexpr const char* EVENT_VELLOX_RECORD_END = "VELLOX_RECORD_END";
/// the application coming back to the foreground in a maze → the maze HUD.
constexpr const char* EVENT_VELLOX_SHOW_ADA = "VELLOX_SHOW_ADA";
/// the win popup's Next → the maze HUD builds the next board.
constexpr const char* EVENT_MAZE_CHANAGE_LEVEL = "MAZE_CHANAGE_LEVEL";
/// the menu scene after its intro, the character popup on closing → the main menu UI.
constexpr const char* EVENT_MAIN_SHOW_MODE_BTN = "MAIN_SHOW_MODE_BTN";
/// the shop and the start panel on opening over the menu → the main menu UI.
constexpr const char* EVENT_MENU_HIDE_MODE_BTN = "MENU_HIDE_MODE_BTN";
/// the character popup when a tile is previewed or chosen → the menu scene's stand.
constexpr const char* EVENT_CHARACTER_MODEL_CHANGE = "CHARACTER_MODEL_CHANGE";
