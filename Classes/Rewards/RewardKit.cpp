/*
 * Looks up reward texts in string files, builds the one-button prompt and the busy layer, and
 * tells whether the digest held by the lobby client is the default visitor password's. Both
 * digests go through the same conversion to UTF-8 text before they are compared. The layers come
 * back without a parent, so the caller adds them under a tag of its own and removes them again.
 */
#include "Rewards/RewardKit.h"

#include "LobbyEngine.h"
#include "LobbyLayout.h"
#include "Protocol/Encoding.h"
#include "ShellText.h"
#include "VisibleRect.h"
#include "engine/Dictionary.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace rewards {

namespace {

std::string digestText(const uint16_t (&digest)[33]) {
    // Only the first 32 of the 33 units are converted. The zeroed buffer keeps a terminator behind
    // 32 one-byte characters.
    char text[67] = {};
    UTF16toUTF8(digest, 32, text, sizeof text);
    return text;
}

}  // namespace

std::string textOf(const char* file, const std::string& key) {
    return eng::Dictionary::createWithContentsOfFile(file).valueForKey(key);
}

std::string rewardText(const std::string& key) {
    return textOf("getReward/getRewardStrings.xml", key);
}

eng::Layer* promptLayer(const std::string& text, eng::Size box, float textDrop,
                        std::function<void()> onOk) {
    auto* layer = eng::Layer::create();
    shell::swallowTouches(layer);
    auto* picture = lobby::addPicture(layer, "loginPage/dialogBox.png", VisibleRect::center(), 3);
    const eng::Size s = picture->getContentSize();
    auto* label = eng::Label::create(text, "", 10, box, eng::HAlign::Center, eng::VAlign::Top);
    label->setColor({255, 255, 255});
    // For a picture 300 high and a textDrop of 20, the label's y is 200 - 20 = 180.
    label->setPosition(s.width / 2, 2 * s.height / 3 - textDrop);
    picture->addChild(label, 3);
    auto* menu =
        eng::Menu::create({lobby::button("common/sureItem.png", "common/sureItem-1.png",
                                         {s.width / 2, s.height / 3 - 10}, std::move(onOk))});
    menu->setPosition(0, 0);
    picture->addChild(menu, 1);
    return layer;
}

eng::LayerColor* protectLayer() {
    return shell::busyLayer(0, {0, 0, 0, 0});
}

std::string signInDigestText() {
    Digest16 signedIn;
    LobbyEngine::getInstance()->getPasswordUniCode(signedIn.data);
    return digestText(signedIn.data);
}

bool signsInWithDefaultPassword() {
    const Digest16 standard = defaultVisitorPasswordDigest();
    return digestText(standard.data) == signInDigestText();
}

}  // namespace rewards
