#pragma once
// Small pieces the sign-in screens share: texts of the string files, the
// stored digest in and out of its 66-byte form, the sound volumes, modal
// touches, the busy layer and the wait for a free transport.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Protocol/LobbyRecords.h"
#include "engine/Node.h"

namespace eng {
class Animate;
class LayerColor;
class SettingsStore;
class Sprite;
}  // namespace eng

namespace shell {

// The text of `key` in "fonts/loginStr.xml" / "fonts/strings.xml".
std::string loginText(const std::string& key);
std::string stringsText(const std::string& key);

// A stored digest (33 UTF-16 units, little-endian) into its field: never more
// than the field's 33 units, always terminated.
Digest16 digestFromData(const std::vector<uint8_t>& data);
std::vector<uint8_t> digestToData(const Digest16& digest);

// Writes what an accepted automatic sign-in says about the player: "id",
// "gameId", the first "visitorFacedId", and while no visitor name is kept
// "visitorNickName", "visitorId" and "visitorGameId"; then flushes.
void storeAutomaticSignIn(const LobbyLogonSuccess& ok, const std::string& nick);

// Music and effect volumes from "VoiceSwitch", "MusicValue", "EffectValue":
// 0.5 when all three are 0, else (stored - 1) / 100.
struct Volumes {
    float music = 0.5f;
    float effect = 0.5f;
};
Volumes storedVolumes(const eng::SettingsStore& store);
void applyStoredVolumes();

// A new scene holding a new T (the screens' createScene).
template <typename T>
eng::Scene* sceneWith() {
    auto* scene = eng::Scene::create();
    if (auto* layer = T::create()) {
        scene->addChild(layer);
    }
    return scene;
}

// The rule for typed names and passwords: 6 to 16 bytes, ASCII letters and
// digits only (every byte of a multi-byte character fails).
constexpr size_t kMinTypedLength = 6;
constexpr size_t kMaxTypedLength = 16;
bool hasOnlyLettersAndDigits(std::string_view text);
bool hasAllowedLength(std::string_view text);

// A listener on `node` that claims and swallows every touch (dialogs).
void swallowTouches(eng::Node* node);
// The engine's switch for all input, the back key included.
void setAllInput(bool on);
// The protect layer of a request under way: `color` (as a rule black at
// opacity 180) with the busy spinner at the visible centre (z `spinnerZ`),
// swallowing every touch.
eng::LayerColor* busyLayer(int spinnerZ = 0, eng::Color4B color = {0, 0, 0, 180});
// The bar strip's animation through its `bands` horizontal bands, 0.1 s each;
// the bands divide the whole picture, whatever part the strip shows now.
eng::Animate* stripAnimation(eng::Sprite* strip, int bands);
// Runs `then` on the main thread once the transport holds no connection,
// testing now and then once per frame; `owner`'s going cancels the wait, and
// so does cancelTransportWait. A second wait while one stands is dropped.
void whenTransportFree(eng::Node* owner, std::function<void()> then);
void cancelTransportWait(eng::Node* owner);

}  // namespace shell
