#pragma once
// Music and effects through SDL2_mixer. When no sound device opens (a server,
// a container) that is reported once and every call is a quiet no-op, with
// the volumes still remembered.
#include <SDL_mixer.h>

#include <string>
#include <unordered_map>

#include "engine/Backend.h"

namespace eng::desktop {

class DesktopAudio final : public AudioDevice {
public:
    DesktopAudio();
    ~DesktopAudio() override;
    DesktopAudio(const DesktopAudio&) = delete;
    DesktopAudio& operator=(const DesktopAudio&) = delete;

    bool isOpen() const { return open_; }

    void preloadMusic(const std::string& path) override;
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override;
    void setMusicVolume(float volume) override;
    float musicVolume() const override { return musicVolume_; }
    void preloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, bool loop) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void setEffectVolume(float volume) override;
    float effectVolume() const override { return effectVolume_; }

private:
    // What `cache` holds for `path`, loaded by `load(fullPath)` the first time.
    template <typename T, typename Load>
    T* cached(std::unordered_map<std::string, T*>& cache, const std::string& path, Load load);
    Mix_Music* music(const std::string& path);
    Mix_Chunk* chunk(const std::string& path);
    void reportMissing(const std::string& path, const char* error);

    struct Playing {
        int channel = -1;
        Mix_Chunk* chunk = nullptr;
    };

    bool open_ = false;
    bool paused_ = false;
    float musicVolume_ = 1;
    float effectVolume_ = 1;
    std::unordered_map<std::string, Mix_Music*> music_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    std::unordered_map<std::string, bool> missing_;
    std::unordered_map<unsigned, Playing> playing_;
    unsigned nextEffect_ = 1;
};

}  // namespace eng::desktop
