// Stars of a maze win, measured against the level's shortest winning record, and the best stars
// per level kept in the store ("UserMazeStars", one JSON object text: level index → 1..3).
#pragma once

#include <map>

class MazeStars {
public:
    /// 3 for a win in the shortest record's moves (or fewer), 2 within two more, else 1; 1 when
    /// the shortest is not known (bestMoves < 0).
    static int starsFor(int moves, int bestMoves);
    /// The moves of the level's shipped record (its start step not counted), or -1 without one.
    static int getBestMoves(int level);
    /// The stars a win earns with the moves of the attempt just recorded.
    static int starsForWin(int level);
    /// The stored best stars per level; a damaged text is logged and read as none.
    static std::map<int, int> readBest();
    /// The best stars stored for a level, 0 when none.
    static int getBest(int level);
    /// Stores the stars of a level unless a better count is stored already; the caller holds
    /// the write group of the win. True when the stored text changed.
    static bool storeBest(int level, int stars);
};
