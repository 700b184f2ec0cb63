// The one table of how loud each sound plays: the volume the game passes and the family whose
// loudness it shares. The sound synthesiser normalises each file to its family's level at that
// volume, the game plays through it (game/core GameSound), and the audio content test checks the
// shipped files against it. It stands beside the recipes because the game and the tools both
// read it; it includes nothing but the standard library.
#pragma once

#include <cstring>

enum class SoundFamily {
    Feedback,    // answers to a touch: clicks, flips, pick-ups, jumps
    Event,       // something happened: win, fail, checkpoint, rainbow in and out, hit, drop
    Voice,       // a character says hello
    Background,  // sounds under the play: the plane's fly-by, the speed-up hum
    Music,       // the pieces of the menu, the run and the maze
};

/// The loudness (LUFS, as the synthesiser's sounding-part measure gives it) that every member of
/// a family has as played: its file's loudness plus 20 log10 of its volume.
constexpr double soundFamilyLoudness(SoundFamily family) {
    switch (family) {
    case SoundFamily::Feedback: return -21.0;
    case SoundFamily::Event: return -19.0;
    case SoundFamily::Voice: return -21.0;
    case SoundFamily::Background: return -27.0;
    case SoundFamily::Music: return -28.0;
    }
    return -20.0;
}

/// How long a maze cell takes to turn over after a landing: "stoneflip.wav" starts with the turn
/// and lands its clack on the turn's end, so the maze and the sound share this one number.
constexpr float kStoneFlipTurnSeconds = 0.3f;

struct SoundLevel {
    const char* file;
    float volume;  // what the game passes to the audio player, 0..1
    SoundFamily family;
    bool loop = false;  // played round and round until stopped (its end joins its start)
};

// Every shipped sound and piece, by the name the game plays it under.
constexpr SoundLevel kSoundLevels[] = {
    {"btnclick.wav", 1.0f, SoundFamily::Feedback},
    {"stoneflip.wav", 1.0f, SoundFamily::Feedback},
    {"pickupgold.wav", 1.0f, SoundFamily::Feedback},
    {"pickupheart.wav", 1.0f, SoundFamily::Feedback},
    {"jump.wav", 0.3f, SoundFamily::Feedback},
    {"superjump.wav", 0.3f, SoundFamily::Feedback},
    {"vellox_sucess.wav", 0.5f, SoundFamily::Event},
    {"vellox_failed.wav", 0.6f, SoundFamily::Event},
    {"checkpoint.wav", 1.0f, SoundFamily::Event},
    {"rainbowin.wav", 1.0f, SoundFamily::Event},
    {"rainbowout.wav", 0.5f, SoundFamily::Event},
    {"rainbowmodeok.wav", 1.0f, SoundFamily::Event},
    {"rainbow.wav", 0.5f, SoundFamily::Event},
    {"hit.wav", 1.0f, SoundFamily::Event},
    {"drop.wav", 1.0f, SoundFamily::Event},
    {"fadeout.wav", 1.0f, SoundFamily::Event},
    {"stoneroll.wav", 1.0f, SoundFamily::Event},
    {"role_boy1.wav", 1.0f, SoundFamily::Voice},
    {"role_bunny.wav", 1.0f, SoundFamily::Voice},
    {"role_cat.wav", 1.0f, SoundFamily::Voice},
    {"role_dragon.wav", 1.0f, SoundFamily::Voice},
    {"role_frog.wav", 1.0f, SoundFamily::Voice},
    {"role_ghost.wav", 1.0f, SoundFamily::Voice},
    {"role_girl1.wav", 1.0f, SoundFamily::Voice},
    {"role_knight.wav", 1.0f, SoundFamily::Voice},
    {"role_penguin.wav", 1.0f, SoundFamily::Voice},
    {"role_robot.wav", 1.0f, SoundFamily::Voice},
    {"plane.wav", 0.3f, SoundFamily::Background},
    {"speedup.wav", 1.0f, SoundFamily::Background, true},
    {"menubg.mp3", 0.5f, SoundFamily::Music, true},
    {"mainbg.mp3", 0.5f, SoundFamily::Music, true},
    {"mainbg1.mp3", 0.5f, SoundFamily::Music, true},
    {"loop.wav", 0.5f, SoundFamily::Music, true},
};

/// The table's line for a file, or null when the table does not know it.
inline const SoundLevel* findSoundLevel(const char* file) {
    for (const SoundLevel& level : kSoundLevels) {
        if (std::strcmp(level.file, file) == 0) return &level;
    }
    return nullptr;
}

/// The volume the game plays a file at; 1 (full) for a file the table does not know.
inline float soundVolume(const char* file) {
    const SoundLevel* level = findSoundLevel(file);
    return level ? level->volume : 1.0f;
}
