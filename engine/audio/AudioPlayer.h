// Plays sound effects and music by id through SDL2_mixer, with pause-all and the global sound switch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

namespace hop {

class AudioPlayer {
public:
    /// The id play() returns when nothing plays; every call given this id does nothing.
    static constexpr int kInvalidId = -1;

    enum class State { None, Playing, Paused };

    /// The process-wide player; the audio device opens on the first play or preload.
    static AudioPlayer& getInstance();

    // ---- Playing ---------------------------------------------------------------------------
    /// Plays a sound or music file (found through the file search paths) and returns its id;
    /// returns kInvalidId when the switch is off, the file cannot be read, or no device is open.
    /// A loop fades in over its first 20 ms (its first pass only), as its file may start mid-wave.
    int play(const std::string& file, bool loop = false, float volume = 1.0f);
    /// Pauses a playing id; an unknown, finished or invalid id does nothing.
    void pause(int id);
    /// Resumes a paused id where it stopped; ignored while the sound switch is off.
    void resume(int id);
    /// Stops an id for good; an unknown, finished or invalid id does nothing.
    void stop(int id);
    /// Pauses every playing id and remembers which ones it paused.
    void pauseAll();
    /// Resumes exactly the ids pause-all paused (still paused, not stopped), where they stopped;
    /// ignored while the sound switch is off (the remembered ids wait for the next resume-all).
    void resumeAll();
    /// Stops every id and forgets what pause-all remembered.
    void stopAll();

    // ---- Per-id settings and queries -------------------------------------------------------
    /// Sets an id's volume, clamped to [0, 1].
    void setVolume(int id, float volume);
    /// The id's volume, or 0 for an unknown id.
    float getVolume(int id) const;
    /// Whether the id plays, is paused, or is gone (finished, stopped, never existed).
    State getState(int id) const;
    /// The file an id plays, or empty text for an unknown id.
    std::string getFile(int id) const;
    /// How many ids are playing or paused right now.
    int getActiveCount() const;

    // ---- Cache -----------------------------------------------------------------------------
    /// Decodes a file into the cache so its first play starts at once; false when unreadable.
    bool preload(const std::string& file);
    /// Drops a decoded file from the cache, stopping the ids that play it.
    void uncache(const std::string& file);
    /// Stops everything and empties the cache.
    void uncacheAll();

    // ---- The global sound switch (on at start, not stored) ---------------------------------
    /// Stores the switch, then resumes what pause-all paused (on) or pauses all (off).
    void setEnable(bool enabled);
    /// Whether sound is switched on.
    bool isEnable() const { return m_enabled; }

    // ---- Device ----------------------------------------------------------------------------
    /// Opens the audio device now (it also opens on demand); false when no device could open.
    bool open();
    /// Whether the audio device is open.
    bool isOpen() const { return m_open; }
    /// Stops everything, empties the cache and closes the device (open() or play() reopen it).
    void close();
    /// Receives every mixed output buffer (interleaved signed 16-bit samples) on the audio
    /// thread; tests listen to the output with it. An empty function removes the observer.
    using MixObserver = std::function<void(const int16_t* samples, size_t count)>;
    void setMixObserver(MixObserver observer);

private:
    struct Voice {
        int channel = -1;
        std::string file;
        float volume = 1.0f;
    };

    AudioPlayer() = default;
    ~AudioPlayer();
    Mix_Chunk* loadChunk(const std::string& file);
    // The voice of a live id (playing or paused), or null when it is gone; forgets gone ids.
    Voice* findLive(int id);
    const Voice* findLive(int id) const;
    static void postMix(void* user, uint8_t* stream, int length);
    // The fade-in of a loop's first pass, run by the mixer on the loop's channel.
    struct FadeIn {
        int frames = 0;    // output frames the fade lasts
        int channels = 2;  // output channels, interleaved
        int done = 0;      // frames faded so far (touched by the audio thread while it plays)
    };
    static void fadeInEffect(int channel, void* stream, int length, void* user);

    bool m_enabled = true;
    bool m_open = false;
    bool m_openFailed = false;
    int m_nextId = 0;
    std::map<int, Voice> m_voices;
    std::vector<int> m_channelOwner;  // channel -> the id that last started on it
    std::set<int> m_pausedByAll;
    std::unordered_map<std::string, Mix_Chunk*> m_chunks;  // resolved path -> decoded samples
    MixObserver m_observer;
    std::vector<FadeIn> m_fadeIns;  // by channel
    bool m_fadeInUsable = false;    // the output is 16-bit, as the fade expects
};

}  // namespace hop
