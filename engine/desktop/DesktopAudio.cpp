/*
 * Plays music and sound effects through SDL_mixer, loading each file on first use and keeping it
 * until the device object is destroyed. The constructor sets open_ only once the mixer is up, and
 * the loads and mixer calls of the other methods depend on it. Effects are known to callers by id;
 * a table maps each id to its channel and chunk, and since channels are reused, both are compared
 * before an effect is stopped.
 */
#include "DesktopAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace eng::desktop {

namespace {
constexpr const char* kTag = "audio";
// The most effects that can sound at once; a looping one holds its channel until it is stopped.
constexpr int kChannels = 32;

// Maps 0..1 to the mixer's 0..128, rounded: 0.3 gives 38.4, so 38.
int mixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

DesktopAudio::DesktopAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logPrint(LogLevel::Warn, kTag, "no sound device (%s); running silent", SDL_GetError());
        return;
    }
    // A driver that lists no output device has none to open, and opening one
    // anyway has the sound library write its own errors to stderr first (ALSA
    // on a machine without a sound card). The dummy and disk drivers list none
    // but open.
    const std::string driver = SDL_GetCurrentAudioDriver();
    if (driver != "dummy" && driver != "disk" && SDL_GetNumAudioDevices(0) <= 0) {
        logPrint(LogLevel::Info, kTag, "no sound device (%s lists none); running silent",
                 driver.c_str());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_Init(MIX_INIT_OGG);
    // A buffer of 1024 sample frames at 44100 Hz is about 23 ms of sound.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logPrint(LogLevel::Warn, kTag, "cannot open the sound device (%s); running silent",
                 Mix_GetError());
        // The destructor returns early while open_ is false, so what was started is undone here.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kChannels);
    open_ = true;
}

DesktopAudio::~DesktopAudio() {
    if (!open_) {
        return;
    }
    // Playback stops before the sounds are freed, and the mixer closes after that.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, m] : music_) {
        Mix_FreeMusic(m);
    }
    for (auto& [path, c] : chunks_) {
        Mix_FreeChunk(c);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void DesktopAudio::reportMissing(const std::string& path, const char* error) {
    // emplace fails for a path already noted, so each path is logged once however often it is
    // asked for.
    if (!missing_.emplace(path, true).second) {
        return;
    }
    logPrint(LogLevel::Warn, kTag, "cannot load sound %s: %s", path.c_str(), error);
}

// The cache keeps ownership, so callers must not free the result. Null means no device or a failed
// load; failures are not cached, and the next call tries again.
template <typename T, typename Load>
T* DesktopAudio::cached(std::unordered_map<std::string, T*>& cache, const std::string& path,
                        Load load) {
    if (!open_) {
        return nullptr;
    }
    if (auto it = cache.find(path); it != cache.end()) {
        return it->second;
    }
    const std::string full = FileUtils::instance().fullPathFor(path);
    if (full.empty()) {
        reportMissing(path, "no such file");
        return nullptr;
    }
    T* loaded = load(full.c_str());
    if (!loaded) {
        reportMissing(path, Mix_GetError());
        return nullptr;
    }
    cache.emplace(path, loaded);
    return loaded;
}

Mix_Music* DesktopAudio::music(const std::string& path) {
    return cached(music_, path, [](const char* f) { return Mix_LoadMUS(f); });
}

// Mix_LoadWAV reads OGG too.
Mix_Chunk* DesktopAudio::chunk(const std::string& path) {
    return cached(chunks_, path, [](const char* f) { return Mix_LoadWAV(f); });
}

void DesktopAudio::preloadMusic(const std::string& path) {
    music(path);
}

void DesktopAudio::playMusic(const std::string& path, bool loop) {
    Mix_Music* m = music(path);
    if (!m) {
        // Music that is already playing goes on when the new file cannot be loaded.
        return;
    }
    // 0 plays once, -1 for ever.
    if (Mix_PlayMusic(m, loop ? -1 : 0) != 0) {
        logPrint(LogLevel::Warn, kTag, "cannot play %s: %s", path.c_str(), Mix_GetError());
        return;
    }
    Mix_VolumeMusic(mixVolume(musicVolume_));
    // A new track starts unpaused; a flag left over from the old one would make isMusicPlaying
    // deny it.
    paused_ = false;
}

void DesktopAudio::stopMusic() {
    if (open_) {
        Mix_HaltMusic();
    }
    paused_ = false;
}

void DesktopAudio::pauseMusic() {
    // Without music the flag stays clear, so a later resume does nothing.
    if (open_ && Mix_PlayingMusic()) {
        Mix_PauseMusic();
        paused_ = true;
    }
}

void DesktopAudio::resumeMusic() {
    if (open_ && paused_) {
        Mix_ResumeMusic();
    }
    paused_ = false;
}

bool DesktopAudio::isMusicPlaying() const {
    // The mixer counts paused music as playing, hence the separate flag.
    return open_ && Mix_PlayingMusic() && !paused_;
}

void DesktopAudio::setMusicVolume(float volume) {
    // Stored even without a device, so musicVolume() still returns what was set, clamped.
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (open_) {
        Mix_VolumeMusic(mixVolume(musicVolume_));
    }
}

void DesktopAudio::preloadEffect(const std::string& path) {
    chunk(path);
}

// Returns an id for stopEffect, or 0 when nothing was started.
unsigned DesktopAudio::playEffect(const std::string& path, bool loop) {
    Mix_Chunk* c = chunk(path);
    if (!c) {
        return 0;
    }
    // Forget effects that have ended, so the table stays as small as what plays.
    std::erase_if(playing_, [](const auto& e) {
        return !Mix_Playing(e.second.channel) || Mix_GetChunk(e.second.channel) != e.second.chunk;
    });
    // -1 takes any free channel; the call fails when all are busy.
    const int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0) {
        return 0;
    }
    Mix_Volume(channel, mixVolume(effectVolume_));
    // An older id on this channel has ended (the channel was free); it must not
    // stop the new effect.
    std::erase_if(playing_, [&](const auto& e) { return e.second.channel == channel; });
    const unsigned id = nextEffect_++;
    // Ids skip 0 when the counter wraps, since 0 means failure.
    if (nextEffect_ == 0) {
        nextEffect_ = 1;
    }
    playing_[id] = Playing{channel, c};
    return id;
}

void DesktopAudio::stopEffect(unsigned id) {
    // Needs no open_ test: the table is filled only by effects that started, so without a device
    // no id is found.
    auto it = playing_.find(id);
    if (it == playing_.end()) {
        return;
    }
    // The channel may already play another effect; stop it only if it is ours.
    if (Mix_Playing(it->second.channel) && Mix_GetChunk(it->second.channel) == it->second.chunk) {
        Mix_HaltChannel(it->second.channel);
    }
    playing_.erase(it);
}

void DesktopAudio::stopAllEffects() {
    if (open_) {
        Mix_HaltChannel(-1);
    }
    playing_.clear();
}

void DesktopAudio::setEffectVolume(float volume) {
    effectVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (open_) {
        // -1 sets all channels, so effects already playing change too.
        Mix_Volume(-1, mixVolume(effectVolume_));
    }
}

}  // namespace eng::desktop
