// The one place that knows every mode: each scene the game can make, by name.
#pragma once

/// Registers every scene of the game with the scene registry: "logo", "menu", "maze" and
/// "runner" (startable with --scene NAME), the maze a run opens at its checkpoint
/// ("checkpoint_maze", made at the run's level), and the menu as the scene after the logo.
void registerGameScenes();
