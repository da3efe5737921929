/*
 * Gathers helpers that sign-in screens call as free functions, with no state of their own. Some
 * translate stored settings and digests into the form the program works with, and back. Others
 * check typed text or block input, and two build the busy layer and a strip animation. The
 * transport wait is a named poll on a node, so starting and cancelling it must use the same name.
 */
#include "ShellText.h"

#include <algorithm>

#include "NetEngine.h"
#include "Protocol/WireBuffer.h"
#include "VisibleRect.h"
#include "buffAnimation.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Dictionary.h"
#include "engine/Director.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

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
    // The last unit is overwritten even when the data fills it, so at most 32 units of text
    // survive and the field can be read as a terminated string.
    d.data[Digest16::kUnits - 1] = 0;
    return d;
}

std::vector<uint8_t> digestToData(const Digest16& digest) {
    std::vector<uint8_t> bytes(Digest16::kUnits * 2);
    wire::Writer(bytes.data(), bytes.size()).utf16(0, digest.data, Digest16::kUnits);
    return bytes;
}

void storeAutomaticSignIn(const LobbyLogonSuccess& ok, const std::string& nick) {
    auto& store = eng::SettingsStore::instance();
    // A face id already stored is kept; only 0, meaning none yet, is replaced.
    if (store.getInt("visitorFacedId") == 0) {
        store.setInt("visitorFacedId", ok.faceId);
    }
    // The store keeps ints; ids above INT32_MAX come back as the same bits.
    store.setInt("id", static_cast<int>(ok.userId));
    store.setInt("gameId", static_cast<int>(ok.gameId));
    // The test reads "visitorName", which this branch does not write. The three visitor values are
    // therefore refreshed at every sign-in until that name is set elsewhere.
    if (store.getString("visitorName").empty()) {
        store.setString("visitorNickName", nick);
        store.setInt("visitorId", static_cast<int>(ok.userId));
        store.setInt("visitorGameId", static_cast<int>(ok.gameId));
    }
    store.flush();
}

Volumes storedVolumes(const eng::SettingsStore& store) {
    const int voice = store.getInt("VoiceSwitch");
    const double music = store.getDouble("MusicValue");
    const double effect = store.getDouble("EffectValue");
    Volumes v;
    // All three must be 0 to get the default of 0.5. Once VoiceSwitch is set, a stored 0 is taken
    // as a level and not as "unset".
    if (voice == 0 && music == 0 && effect == 0) {
        return v;
    }
    auto level = [](double stored) {
        // A stored 81 gives 0.8 and a stored 1 gives silence. Without the clamp, a stored 0 would
        // give -0.01.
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

// Compares plain ASCII ranges, so the result does not depend on the locale. Empty text passes here
// and is turned down only by hasAllowedLength, so callers need both checks.
bool hasOnlyLettersAndDigits(std::string_view text) {
    for (const char ch : text) {
        const bool digit = ch >= '0' && ch <= '9';
        const bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
        if (!digit && !letter) {
            return false;
        }
    }
    return true;
}

bool hasAllowedLength(std::string_view text) {
    return text.size() >= kMinTypedLength && text.size() <= kMaxTypedLength;
}

void swallowTouches(eng::Node* node) {
    auto* swallow = eng::TouchListener::create();
    swallow->setModal(true);
    node->eventDispatcher().addListener(swallow, node);
}

void setAllInput(bool on) {
    eng::Director::getInstance()->getEventDispatcher().setEnabled(on);
}

// The layer is returned without a parent; the caller adds it and later removes it.
eng::LayerColor* busyLayer(int spinnerZ, eng::Color4B color) {
    auto* busy = eng::LayerColor::create(color);
    auto* spinner = buffAnimation::create();
    spinner->setPosition(VisibleRect::center());
    busy->addChild(spinner, spinnerZ);
    swallowTouches(busy);
    return busy;
}

eng::Animate* stripAnimation(eng::Sprite* strip, int bands) {
    eng::Texture* texture = strip->getTexture();
    // The strip's own content size may cover just the band on show, so the texture's size is
    // preferred. A picture 120 high with 4 bands gives rectangles 30 high at y 0, 30, 60 and 90.
    // `bands` must not be 0, as it is the divisor.
    const eng::Size size = texture ? texture->getContentSize() : strip->getContentSize();
    const float band = size.height / static_cast<float>(bands);
    std::vector<eng::Rect> rects;
    for (int i = 0; i < bands; ++i) {
        rects.emplace_back(0, static_cast<float>(i) * band, size.width, band);
    }
    const std::string path = texture ? texture->getPath() : "";
    return eng::Animate::create(eng::Animation::createWithRects(path, rects, 0.1f));
}

namespace {
// The name under which the wait is scheduled; cancelTransportWait finds it by this same name.
constexpr const char* kTransportWait = "whenTransportFree";
}  // namespace

void whenTransportFree(eng::Node* owner, std::function<void()> then) {
    owner->pollUntil([] { return NetEngine::getInstance()->IsConnectionResourceAvailable(); },
                     std::move(then), kTransportWait);
}

void cancelTransportWait(eng::Node* owner) {
    owner->unschedule(kTransportWait);
}

}  // namespace shell
