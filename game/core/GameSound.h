// Plays the game's sounds and music at the volumes of the one table of sound levels.
#pragma once

class GameSound {
public:
    /// Plays a file through the audio player at its volume in the table (assets/sounds/SoundLevels.h),
    /// looping when the table says so, and returns the player's id (AudioPlayer::kInvalidId when
    /// nothing plays). A file the table does not know plays once at full volume; the log names it.
    static int play(const char* file);
};
