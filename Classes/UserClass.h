#pragma once
// What screens ask about the signed-in player for display: the nickname to
// show, the avatar for a face id, the stored ids and title, and a text cut to a
// width with "..." appended. Keeps no state of its own; never shown.
#include <cstdint>
#include <string>

#include "Android/AndroidClass.h"
#include "engine/Node.h"

namespace eng {
class Sprite;
}

class UserClass : public eng::Layer {
public:
    static UserClass* create();
    bool init() override;

    std::string getShowVisitorOrUserNickName();
    std::string getUserdefaultLogin();
    int getUserdefaultID();
    int getUserDefaultVisitorId();
    std::string getAndroidVisitorName();
    // New avatar pictures (handed to reference counting).
    eng::Sprite* userHead();
    eng::Sprite* visitorHead();
    eng::Sprite* setHeadSpriteInt(uint16_t faceId);
    // `text` (UTF-8) fitted to `maxWidth` points of a size-8 system-font label.
    std::string interceptString(const std::string& text, float maxWidth);

    // The avatar picture of a face id ("manAvatar/man (%d).png" up to 119,
    // "womanAvatar/woman (%d).png" from 120 to 239, man 0 beyond).
    static std::string avatarPath(uint16_t faceId);

private:
    AndroidClass android_;
};
