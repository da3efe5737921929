#include "ShellText.h"

#include <algorithm>

#include "Protocol/WireBuffer.h"
#include "engine/Audio.h"
#include "engine/Dictionary.h"
#include "engine/SettingsStore.h"

namespace shell {

std::string loginText(const std::string& key) {
    return eng::Dictionary::createWithContentsOfFile("fonts/loginStr.xml").valueForKey(key);
}

std::string stringsText(const std::string& key) {
    return eng::Dictionary::createWithContentsOfFile("fonts/strings.xml").valueForKey(key);
}

Digest16 digestFromData(const std::vector<uint8_t>& data) {
    Digest16 d;
    wire::Reader(data.data(), data.size()).utf16(0, d.data, Digest16::kUnits);
    d.data[Digest16::kUnits - 1] = 0;
    return d;
}

std::vector<uint8_t> digestToData(const Digest16& digest) {
    std::vector<uint8_t> bytes(Digest16::kUnits * 2);
    wire::Writer(bytes.data(), bytes.size()).utf16(0, digest.data, Digest16::kUnits);
    return bytes;
}

Volumes storedVolumes(const eng::SettingsStore& store) {
    const int voice = store.getInt("VoiceSwitch");
    const double music = store.getDouble("MusicValue");
    const double effect = store.getDouble("EffectValue");
    Volumes v;
    if (voice == 0 && music == 0 && effect == 0) {
        return v;
    }
    auto level = [](double stored) {
        return static_cast<float>(std::clamp((stored - 1) / 100, 0.0, 1.0));
    };
    v.music = level(music);
    v.effect = level(effect);
    return v;
}

void applyStoredVolumes() {
    const Volumes v = storedVolumes(eng::SettingsStore::instance());
    eng::Audio::instance().setBackgroundMusicVolume(v.music);
    eng::Audio::instance().setEffectsVolume(v.effect);
}

}  // namespace shell
