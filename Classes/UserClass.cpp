/*
 * Reads the player's names, ids and portrait number from the settings store, and turns portrait
 * numbers into pictures. The flag UserOrVisitorSinin picks between the user's and the visitor's
 * entries for both the nickname and the head. interceptString stands apart and shortens a text to
 * a given width.
 */
#include "UserClass.h"

#include <cstdio>

#include "LobbyEngine.h"
#include "engine/Dictionary.h"
#include "engine/Label.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"

namespace {

// Measured at font size 8, so a width from interceptString holds only for labels drawn at that
// size.
float textWidth(const std::string& text) {
    eng::TextStyle style;
    style.fontSize = 8;
    return eng::Label::measure(text, style).width;
}

// Bytes of the UTF-8 sequence that starts with `lead`; a stray continuation
// byte counts as one so a damaged text still advances.
size_t sequenceLength(unsigned char lead) {
    // Tested from the highest lead byte down, because each test is only a lower bound: 0xE4 fails
    // the first and gives 3.
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}

}  // namespace

UserClass* UserClass::create() {
    return eng::createObject<UserClass>();
}

bool UserClass::init() {
    return eng::Layer::init();
}

std::string UserClass::getShowVisitorOrUserNickName() {
    auto& store = eng::SettingsStore::instance();
    return store.getBool("UserOrVisitorSinin") ? store.getString("userNickname")
                                               : store.getString("visitorNickName");
}

// An empty loginTitle counts as not set, and the visitor text from the strings file is used
// instead.
std::string UserClass::getUserdefaultLogin() {
    std::string title = eng::SettingsStore::instance().getString("loginTitle");
    if (!title.empty()) {
        return title;
    }
    return eng::Dictionary::createWithContentsOfFile("fonts/strings.xml").valueForKey("visitor");
}

int UserClass::getUserdefaultID() {
    return eng::SettingsStore::instance().getInt("gameId");
}

int UserClass::getUserDefaultVisitorId() {
    return eng::SettingsStore::instance().getInt("visitorGameId");
}

std::string UserClass::getAndroidVisitorName() {
    return eng::SettingsStore::instance().getString("visitorName");
}

eng::Sprite* UserClass::userHead() {
    auto& store = eng::SettingsStore::instance();
    const char* key = store.getBool("UserOrVisitorSinin") ? "FacedId" : "visitorFacedId";
    uint16_t faceId = static_cast<uint16_t>(store.getInt(key));
    // Before any sign-in of the process the lobby client says 65535.
    const uint16_t signedIn = LobbyEngine::getInstance()->getFaceId();
    // Only 0 to 239 have a picture. A lobby number in that range wins over the stored one;
    // anything else, 65535 included, leaves the stored number in place.
    if (signedIn < 240) {
        faceId = signedIn;
    }
    return setHeadSpriteInt(faceId);
}

// Uses the stored visitor number alone, without asking the lobby client.
eng::Sprite* UserClass::visitorHead() {
    return setHeadSpriteInt(
        static_cast<uint16_t>(eng::SettingsStore::instance().getInt("visitorFacedId")));
}

std::string UserClass::avatarPath(uint16_t faceId) {
    char path[64];
    // The women's numbers carry on from the men's and do not restart: 119 is "man (119)" and 120
    // is "woman (120)".
    if (faceId <= 119) {
        std::snprintf(path, sizeof path, "manAvatar/man (%u).png", unsigned{faceId});
    } else if (faceId <= 239) {
        std::snprintf(path, sizeof path, "womanAvatar/woman (%u).png", unsigned{faceId});
    } else {
        // No picture of either set: the first man's stands in.
        std::snprintf(path, sizeof path, "manAvatar/man (0).png");
    }
    return path;
}

eng::Sprite* UserClass::setHeadSpriteInt(uint16_t faceId) {
    return eng::Sprite::create(avatarPath(faceId));
}

std::string UserClass::interceptString(const std::string& text, float maxWidth) {
    if (textWidth(text) <= maxWidth) {
        return text;
    }
    const float dots = textWidth("...");
    std::string result;
    size_t i = 0;
    while (i < text.size()) {
        // Whole UTF-8 characters only, so the cut never splits one.
        size_t n = sequenceLength(static_cast<unsigned char>(text[i]));
        // A text that ends in the middle of a character would otherwise push i past its end.
        if (n > text.size() - i) {
            n = text.size() - i;
        }
        result.append(text, i, n);
        i += n;
        // Tested after the character is added, so the one that reaches the limit stays, and at
        // least one is kept however small maxWidth is. With characters 5 wide, dots 6 and a limit
        // of 38, it stops after seven, at 35 + 6.
        if (textWidth(result) + dots >= maxWidth) {
            break;
        }
    }
    return result + "...";
}
