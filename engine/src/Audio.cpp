/*
 * Forwards music and effect calls to the audio device of the Director's current backend. Each of
 * them looks the device up afresh, so no device or volume is remembered here. Without a backend,
 * commands do nothing and queries answer false or zero.
 */
#include "engine/Audio.h"

#include <algorithm>

#include "engine/Director.h"

namespace eng {

Audio& Audio::instance() {
    static Audio audio;
    return audio;
}

// Null until the Director has a backend, so callers test the result before using it.
AudioDevice* Audio::device() {
    Backend* b = Director::getInstance()->getBackend();
    return b ? &b->audio() : nullptr;
}

void Audio::preloadBackgroundMusic(const std::string& path) {
    if (auto* d = device())
        d->preloadMusic(path);
}

void Audio::playBackgroundMusic(const std::string& path, bool loop) {
    if (auto* d = device())
        d->playMusic(path, loop);
}

void Audio::stopBackgroundMusic() {
    if (auto* d = device())
        d->stopMusic();
}

void Audio::pauseBackgroundMusic() {
    if (auto* d = device())
        d->pauseMusic();
}

void Audio::resumeBackgroundMusic() {
    if (auto* d = device())
        d->resumeMusic();
}

bool Audio::isBackgroundMusicPlaying() const {
    auto* d = device();
    return d && d->isMusicPlaying();
}

void Audio::setBackgroundMusicVolume(float volume) {
    // Volumes outside the range go to the nearest end: 1.5 reaches the device as 1.0 and -0.2 as
    // 0.0.
    if (auto* d = device())
        d->setMusicVolume(std::clamp(volume, 0.0f, 1.0f));
}

float Audio::getBackgroundMusicVolume() const {
    auto* d = device();
    return d ? d->musicVolume() : 0;
}

void Audio::preloadEffect(const std::string& path) {
    if (auto* d = device())
        d->preloadEffect(path);
}

unsigned Audio::playEffect(const std::string& path, bool loop) {
    auto* d = device();
    // With no device the caller still gets an id, namely 0.
    return d ? d->playEffect(path, loop) : 0;
}

void Audio::stopEffect(unsigned id) {
    if (auto* d = device())
        d->stopEffect(id);
}

void Audio::stopAllEffects() {
    if (auto* d = device())
        d->stopAllEffects();
}

void Audio::setEffectsVolume(float volume) {
    if (auto* d = device())
        d->setEffectVolume(std::clamp(volume, 0.0f, 1.0f));
}

float Audio::getEffectsVolume() const {
    auto* d = device();
    return d ? d->effectVolume() : 0;
}

}  // namespace eng
