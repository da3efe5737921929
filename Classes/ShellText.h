#pragma once
// Small pieces the sign-in screens share: texts of the string files, the
// stored digest in and out of its 66-byte form, the sound volumes.
#include <string>
#include <vector>

#include "Protocol/LobbyRecords.h"

namespace eng {
class SettingsStore;
}

namespace shell {

// The text of `key` in "fonts/loginStr.xml" / "fonts/strings.xml".
std::string loginText(const std::string& key);
std::string stringsText(const std::string& key);

// A stored digest (33 UTF-16 units, little-endian) into its field: never more
// than the field's 33 units, always terminated.
Digest16 digestFromData(const std::vector<uint8_t>& data);
std::vector<uint8_t> digestToData(const Digest16& digest);

// Music and effect volumes from "VoiceSwitch", "MusicValue", "EffectValue":
// 0.5 when all three are 0, else (stored - 1) / 100.
struct Volumes {
    float music = 0.5f;
    float effect = 0.5f;
};
Volumes storedVolumes(const eng::SettingsStore& store);
void applyStoredVolumes();

}  // namespace shell
