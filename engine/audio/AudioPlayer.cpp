// Plays sound effects and music by id through SDL2_mixer, with pause-all and the global sound switch.
#include "engine/audio/AudioPlayer.h"

#include "engine/audio/AlsaMessages.h"

#include "engine/core/Log.h"
#include "engine/data/FileUtils.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <dlfcn.h>  // ALSA's error hook, looked up in the library SDL loads itself

namespace hop {
namespace {

constexpr int kChannelCount = 32;
constexpr int kSampleRate = 44100;
constexpr int kBufferFrames = 1024;

int mixerVolume(float volume) {
    return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

// A loop's file may start mid-wave (a piece whose last bar rings round into its start): the first
// pass fades in over this long so the first play does not start on a click. Later passes join
// the end to the start and are left alone.
constexpr double kLoopFadeInSeconds = 0.02;

uint32_t littleEndian(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

uint32_t bigEndian(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}

// How long the file says it is, from a WAV's RIFF header or the Xing/Info frame an MP3 encoder
// writes first; 0 when it does not say. The decoders play a file cut short without a word, so
// this is how a damaged sound gets noticed.
uint64_t declaredLength(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string head(4096, '\0');
    in.read(&head[0], std::streamsize(head.size()));
    head.resize(size_t(in.gcount()));
    if (head.size() >= 12 && head.compare(0, 4, "RIFF") == 0 && head.compare(8, 4, "WAVE") == 0)
        return uint64_t(littleEndian(head, 4)) + 8;
    size_t start = 0;
    if (head.size() >= 10 && head.compare(0, 3, "ID3") == 0) {  // a tag before the frames
        start = 10 + (size_t(head[6] & 0x7f) << 21 | size_t(head[7] & 0x7f) << 14 | size_t(head[8] & 0x7f) << 7 |
                      size_t(head[9] & 0x7f));
    }
    for (const char* tag : {"Xing", "Info"}) {
        size_t at = head.find(tag, start);
        if (at == std::string::npos || at > start + 64 || at + 16 > head.size()) continue;
        const uint32_t flags = bigEndian(head, at + 4);
        size_t field = at + 8 + ((flags & 1) ? 4 : 0);
        if ((flags & 2) && field + 4 <= head.size()) return start + uint64_t(bigEndian(head, field));
    }
    return 0;
}

}  // namespace

AudioPlayer& AudioPlayer::getInstance() {
    static AudioPlayer* player = new AudioPlayer();  // never destroyed: the mixer may outlive statics
    return *player;
}

AudioPlayer::~AudioPlayer() { close(); }

bool AudioPlayer::open() {
    if (m_open) return true;
    if (m_openFailed) return false;
    routeAlsaMessagesToLog();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logWarning("AudioPlayer: cannot start SDL audio (%s); sound stays silent", SDL_GetError());
        m_openFailed = true;
        return false;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(kSampleRate, AUDIO_S16SYS, 2, kBufferFrames) != 0) {
        logWarning("AudioPlayer: cannot open the audio device (%s); sound stays silent", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_openFailed = true;
        return false;
    }
    // The mixer marks a paused channel with the tick count of the pause, and a count of 0 reads as
    // "not paused": a pause in the first millisecond after SDL started would be lost.
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    int channels = Mix_AllocateChannels(kChannelCount);
    m_channelOwner.assign(static_cast<size_t>(channels), kInvalidId);
    int frequency = kSampleRate, outputChannels = 2;
    Uint16 format = AUDIO_S16SYS;
    Mix_QuerySpec(&frequency, &format, &outputChannels);
    // Sized once: the audio thread holds pointers into it while a loop fades in.
    m_fadeIns = std::vector<FadeIn>(static_cast<size_t>(channels));
    for (FadeIn& fade : m_fadeIns) {
        fade.frames = static_cast<int>(frequency * kLoopFadeInSeconds);
        fade.channels = std::max(1, outputChannels);
        fade.done = fade.frames;
    }
    m_fadeInUsable = format == AUDIO_S16SYS;
    m_open = true;
    if (m_observer) Mix_SetPostMix(&AudioPlayer::postMix, this);
    return true;
}

void AudioPlayer::close() {
    if (!m_open) return;
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    for (auto& entry : m_chunks) Mix_FreeChunk(entry.second);
    m_chunks.clear();
    m_voices.clear();
    m_pausedByAll.clear();
    m_channelOwner.clear();
    Mix_CloseAudio();
    m_fadeIns.clear();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_open = false;
    m_openFailed = false;
}

void AudioPlayer::setMixObserver(MixObserver observer) {
    // Detach first so the audio thread never sees the function while it is being replaced.
    if (m_open) Mix_SetPostMix(nullptr, nullptr);
    m_observer = std::move(observer);
    if (m_open && m_observer) Mix_SetPostMix(&AudioPlayer::postMix, this);
}

void AudioPlayer::postMix(void* user, uint8_t* stream, int length) {
    auto* player = static_cast<AudioPlayer*>(user);
    if (player->m_observer && length > 0) {
        player->m_observer(reinterpret_cast<const int16_t*>(stream),
                           static_cast<size_t>(length) / sizeof(int16_t));
    }
}

Mix_Chunk* AudioPlayer::loadChunk(const std::string& file) {
    if (!open()) return nullptr;
    std::string path = FileUtils::getInstance().fullPathForName(file);
    if (path.empty()) return nullptr;  // FileUtils logged the name and the paths searched
    auto found = m_chunks.find(path);
    if (found != m_chunks.end()) return found->second;
    // Music is decoded whole as well, so every id, effect or music, pauses and resumes alike.
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        logWarning("AudioPlayer: cannot decode [%s] (%s)", path.c_str(), Mix_GetError());
        return nullptr;
    }
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(path, ec);
    const uint64_t declared = declaredLength(path);
    if (!ec && declared > size) {
        log("AudioPlayer: [%s] is cut short (%llu of %llu bytes); what is there plays", path.c_str(),
            static_cast<unsigned long long>(size), static_cast<unsigned long long>(declared));
    }
    m_chunks[path] = chunk;
    return chunk;
}

bool AudioPlayer::preload(const std::string& file) { return loadChunk(file) != nullptr; }

void AudioPlayer::uncache(const std::string& file) {
    if (!m_open) return;
    std::string path = FileUtils::getInstance().fullPathForName(file);
    auto found = m_chunks.find(path);
    if (found == m_chunks.end()) return;
    for (auto it = m_voices.begin(); it != m_voices.end();) {
        if (Mix_GetChunk(it->second.channel) == found->second) {
            Mix_HaltChannel(it->second.channel);
            m_pausedByAll.erase(it->first);
            it = m_voices.erase(it);
        } else {
            ++it;
        }
    }
    Mix_FreeChunk(found->second);
    m_chunks.erase(found);
}

void AudioPlayer::uncacheAll() {
    stopAll();
    for (auto& entry : m_chunks) Mix_FreeChunk(entry.second);
    m_chunks.clear();
}

void AudioPlayer::fadeInEffect(int, void* stream, int length, void* user) {
    auto* fade = static_cast<FadeIn*>(user);
    if (fade->done >= fade->frames) return;
    auto* samples = static_cast<int16_t*>(stream);
    const int frames = length / static_cast<int>(sizeof(int16_t)) / fade->channels;
    for (int f = 0; f < frames && fade->done < fade->frames; ++f, ++fade->done) {
        const float gain = static_cast<float>(fade->done) / static_cast<float>(fade->frames);
        for (int c = 0; c < fade->channels; ++c) {
            int16_t& s = samples[f * fade->channels + c];
            s = static_cast<int16_t>(s * gain);
        }
    }
}

int AudioPlayer::play(const std::string& file, bool loop, float volume) {
    if (!m_enabled) return kInvalidId;
    Mix_Chunk* chunk = loadChunk(file);
    if (!chunk) return kInvalidId;
    // The channel is chosen, its volume set and a loop's fade-in attached before it starts, so
    // the mixer never hears a first buffer at the old volume or unfaded. On the simulated clock
    // the first channel whose sound is over by that clock, whatever the mixer's time says.
    int channel = -1;
    if (m_simulatedClock) {
        channel = freeClockedChannel();
        if (channel >= 0) Mix_HaltChannel(channel);
    } else {
        channel = Mix_GroupAvailable(-1);
    }
    if (channel < 0) {
        log("AudioPlayer: no free channel for [%s]", file.c_str());
        return kInvalidId;
    }
    Mix_Volume(channel, mixerVolume(volume));
    if (loop && m_fadeInUsable && static_cast<size_t>(channel) < m_fadeIns.size()) {
        // The channel is idle, so the audio thread does not touch its fade state now; the mixer
        // drops the effect itself when the channel stops.
        FadeIn& fade = m_fadeIns[static_cast<size_t>(channel)];
        fade.done = 0;
        Mix_RegisterEffect(channel, &AudioPlayer::fadeInEffect, nullptr, &fade);
    }
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        logWarning("AudioPlayer: cannot play [%s] (%s)", file.c_str(), Mix_GetError());
        Mix_UnregisterAllEffects(channel);
        return kInvalidId;
    }
    int id = m_nextId++;
    if (m_nextId < 0) m_nextId = 0;  // wrapped after two billion plays
    if (static_cast<size_t>(channel) >= m_channelOwner.size()) {
        m_channelOwner.resize(static_cast<size_t>(channel) + 1, kInvalidId);
    }
    // The id that had this channel before has finished; forget it.
    int previous = m_channelOwner[static_cast<size_t>(channel)];
    m_voices.erase(previous);
    m_pausedByAll.erase(previous);
    m_channelOwner[static_cast<size_t>(channel)] = id;
    m_voices[id] = Voice{channel, file, std::clamp(volume, 0.0f, 1.0f), lengthOf(chunk), loop};
    return id;
}

float AudioPlayer::lengthOf(const Mix_Chunk* chunk) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!chunk || !Mix_QuerySpec(&frequency, &format, &channels) || frequency <= 0 || channels <= 0) return 0.0f;
    const int bytesPerSample = SDL_AUDIO_BITSIZE(format) / 8;
    if (bytesPerSample <= 0) return 0.0f;
    return static_cast<float>(chunk->alen) / static_cast<float>(frequency * channels * bytesPerSample);
}

int AudioPlayer::freeClockedChannel() const {
    for (size_t channel = 0; channel < m_channelOwner.size(); ++channel) {
        const int owner = m_channelOwner[channel];
        if (owner == kInvalidId || m_voices.find(owner) == m_voices.end()) return static_cast<int>(channel);
    }
    return -1;
}

void AudioPlayer::setSimulatedClock(bool on) { m_simulatedClock = on; }

void AudioPlayer::advanceClock(float seconds) {
    if (!m_simulatedClock || !m_open) return;
    for (auto it = m_voices.begin(); it != m_voices.end();) {
        Voice& voice = it->second;
        const bool current = m_channelOwner[static_cast<size_t>(voice.channel)] == it->first;
        if (current && (voice.loop || voice.paused)) {
            ++it;
            continue;
        }
        voice.secondsLeft -= seconds;
        if (current && voice.secondsLeft > 0.0f) {
            ++it;
            continue;
        }
        if (current) {
            Mix_HaltChannel(voice.channel);
            m_channelOwner[static_cast<size_t>(voice.channel)] = kInvalidId;
        }
        m_pausedByAll.erase(it->first);
        it = m_voices.erase(it);
    }
}

const AudioPlayer::Voice* AudioPlayer::findLive(int id) const {
    if (!m_open || id < 0) return nullptr;
    auto found = m_voices.find(id);
    if (found == m_voices.end()) return nullptr;
    int channel = found->second.channel;
    if (m_channelOwner[static_cast<size_t>(channel)] != id) return nullptr;
    // On the simulated clock a voice lives until advanceClock() lets it go. Otherwise a paused
    // channel still counts as playing for the mixer; a finished one does not.
    if (!m_simulatedClock && !Mix_Playing(channel)) return nullptr;
    return &found->second;
}

AudioPlayer::Voice* AudioPlayer::findLive(int id) {
    const Voice* voice = static_cast<const AudioPlayer*>(this)->findLive(id);
    if (!voice && id >= 0) {
        m_voices.erase(id);
        m_pausedByAll.erase(id);
    }
    return const_cast<Voice*>(voice);
}

bool AudioPlayer::isPaused(const Voice& voice) const {
    return m_simulatedClock ? voice.paused : Mix_Paused(voice.channel) != 0;
}

void AudioPlayer::pause(int id) {
    if (Voice* voice = findLive(id)) {
        Mix_Pause(voice->channel);
        voice->paused = true;
    }
}

void AudioPlayer::resume(int id) {
    if (!m_enabled) return;
    if (Voice* voice = findLive(id)) {
        Mix_Resume(voice->channel);
        voice->paused = false;
        m_pausedByAll.erase(id);
    }
}

void AudioPlayer::stop(int id) {
    if (Voice* voice = findLive(id)) {
        Mix_HaltChannel(voice->channel);
        m_voices.erase(id);
        m_pausedByAll.erase(id);
    }
}

void AudioPlayer::pauseAll() {
    std::vector<int> ids;
    for (auto& entry : m_voices) ids.push_back(entry.first);
    for (int id : ids) {
        Voice* voice = findLive(id);
        if (!voice || isPaused(*voice)) continue;
        Mix_Pause(voice->channel);
        voice->paused = true;
        // Added to, not replaced: a pause-all while the switch is off must not forget the music
        // the switch paused, or switching sound on again would leave it silent.
        m_pausedByAll.insert(id);
    }
}

void AudioPlayer::resumeAll() {
    if (!m_enabled) return;
    std::set<int> ids;
    ids.swap(m_pausedByAll);
    for (int id : ids) {
        if (Voice* voice = findLive(id)) {
            Mix_Resume(voice->channel);
            voice->paused = false;
        }
    }
}

void AudioPlayer::stopAll() {
    if (m_open) Mix_HaltChannel(-1);
    m_voices.clear();
    m_pausedByAll.clear();
    std::fill(m_channelOwner.begin(), m_channelOwner.end(), kInvalidId);
}

void AudioPlayer::setVolume(int id, float volume) {
    if (Voice* voice = findLive(id)) {
        voice->volume = std::clamp(volume, 0.0f, 1.0f);
        Mix_Volume(voice->channel, mixerVolume(voice->volume));
    }
}

float AudioPlayer::getVolume(int id) const {
    const Voice* voice = findLive(id);
    return voice ? voice->volume : 0.0f;
}

AudioPlayer::State AudioPlayer::getState(int id) const {
    const Voice* voice = findLive(id);
    if (!voice) return State::None;
    return isPaused(*voice) ? State::Paused : State::Playing;
}

std::string AudioPlayer::getFile(int id) const {
    const Voice* voice = findLive(id);
    return voice ? voice->file : std::string();
}

int AudioPlayer::getActiveCount() const {
    int count = 0;
    for (auto& entry : m_voices) {
        if (findLive(entry.first)) ++count;
    }
    return count;
}

void AudioPlayer::setEnable(bool enabled) {
    m_enabled = enabled;
    if (enabled) {
        resumeAll();
    } else {
        pauseAll();
    }
}

}  // namespace hop
