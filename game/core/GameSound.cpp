// Plays the game's sounds and music at the volumes of the one table of sound levels.
#include "core/GameSound.h"

#include "assets/sounds/SoundLevels.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/core/Log.h"

int GameSound::play(const char* file) {
    const SoundLevel* level = findSoundLevel(file);
    if (!level) {
        hop::log("GameSound: [%s] is not in the table of sound levels; played once at full volume", file);
        return hop::AudioPlayer::getInstance().play(file, false, 1.0f);
    }
    return hop::AudioPlayer::getInstance().play(file, level->loop, level->volume);
}
