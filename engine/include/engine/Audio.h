#pragma once
// Background music and sound effects, forwarded to the backend's audio device
// (the headless one records the calls). Paths are asset paths ("Sound/x.mp3").
// Without a backend every call does nothing.
//
//   eng::Audio::instance().playBackgroundMusic("Sound/login.mp3", true);
//   eng::Audio::instance().playEffect("Sound/chip.wav");
#include <string>

namespace eng {

class AudioDevice;

class Audio {
public:
    static Audio& instance();

    void preloadBackgroundMusic(const std::string& path);
    void playBackgroundMusic(const std::string& path, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    void setBackgroundMusicVolume(float volume);  // 0..1, clamped
    float getBackgroundMusicVolume() const;

    void preloadEffect(const std::string& path);
    // An id for stopEffect; 0 when nothing plays.
    unsigned playEffect(const std::string& path, bool loop = false);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void setEffectsVolume(float volume);  // 0..1, clamped
    float getEffectsVolume() const;

private:
    static AudioDevice* device();
};

}  // namespace eng
