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

// Events, all sent without payload; a listener re-reads what it needs from the store.
constexpr const char* EVENT_GAME_PAUSE = "GAME_PAUSE";
constexpr const char* EVENT_RUNNER_RECOVER_PAUSE = "RUNNER_RECOVER_PAUSE";
constexpr const char* EVENT_RUNNER_PAUSE_RESUME = "RUNNER_PAUSE_RESUME";
constexpr const char* EVENT_RUNNER_LOSE = "RUNNER_LOSE";
constexpr const char* EVENT_CHANGE_RAINBOW_CHANGE_LIFE_STATUS = "CHANGE_RAINBOW_CHANGE_LIFE_STATUS";
constexpr const char* EVENT_RUNNER_ADD_PRODUCT = "RUNNER_ADD_PRODUCT";
constexpr const char* EVENT_MAX_DISTANCE_CHANGE = "MAX_DISTANCE_CHANGE";
constexpr const char* EVENT_GOLD_CHANGE = "GOLD_CHANGE";
constexpr const char* EVENT_HEART_CHANGE = "HEART_CHANGE";
constexpr const char* EVENT_START_GOLD_CHANGE = "START_GOLD_CHANGE";
constexpr const char* EVENT_START_HEART_CHANGE = "START_HEART_CHANGE";
constexpr const char* EVENT_RAINBOW_COLUMN_VALUE_CHANGE = "RAINBOW_COLUMN_VALUE_CHANGE";
constexpr const char* EVENT_RAINBOW_ROW_VALUE_CHANGE = "RAINBOW_ROW_VALUE_CHANGE";
constexpr const char* EVENT_VELLOX_WIN = "VELLOX_WIN";
constexpr const char* EVENT_VELLOX_LOSE = "VELLOX_LOSE";
constexpr const char* EVENT_VELLOX_RECORD_END = "VELLOX_RECORD_END";
constexpr const char* EVENT_VELLOX_SHOW_ADA = "VELLOX_SHOW_ADA";
constexpr const char* EVENT_MAZE_CHANAGE_LEVEL = "MAZE_CHANAGE_LEVEL";
constexpr const char* EVENT_MAIN_SHOW_MODE_BTN = "MAIN_SHOW_MODE_BTN";
constexpr const char* EVENT_MENU_HIDE_MODE_BTN = "MENU_HIDE_MODE_BTN";
constexpr const char* EVENT_CHARACTER_MODEL_CHANGE = "CHARACTER_MODEL_CHANGE";
