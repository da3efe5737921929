#pragma once
// What the account sign-in and registration dialogs share: the rule for
// typed names and passwords, the identity kept after an accepted account
// sign-in, and their modal pieces (busy layer, prompt box). Main thread.
#include <functional>
#include <string>
#include <string_view>

#include "Protocol/LobbyRecords.h"
#include "engine/Backend.h"
#include "engine/Types.h"

namespace eng {
class EditBox;
class EditBoxDelegate;
class Layer;
class Node;
class Sprite;
}  // namespace eng

namespace account {

// Characters a text box takes (the name and password rules count bytes).
constexpr int kBoxCharacters = 16;

// A 125 x 25 text box of the dialogs: the "DefaultPrompt" placeholder,
// kBoxCharacters at most, masked for passwords.
eng::EditBox* createTextBox(eng::EditBoxDelegate* delegate, const std::string& title, bool masked);

// The digest as the 32 ASCII digits kept under "UserPasswordASCII".
std::string digestAscii(const Digest16& digest);

// Writes the identity of an accepted account sign-in or registration:
// "name", "userNickname", "id", "gameId", "logoutBtn", "UserOrVisitorSinin",
// "loginTitle", and, when `typedDigest` is given, "password" (66 bytes) and
// "UserPasswordASCII". The identity is flushed before the sign-in marks.
void storeAccountIdentity(const std::string& account, const Digest16* typedDigest,
                          const LobbyLogonSuccess& answer);

// "loginPage/dialogBox.png" with `text` in a `textArea` box at `textAt` and
// a confirm button at `buttonAt` in a menu at `menuZ`; `look` places them in
// the box's coordinates from its size.
struct PromptLook {
    eng::Size textArea;
    eng::Vec2 textAt;
    eng::Vec2 buttonAt;
    int menuZ = 1;
    bool whiteText = false;
    eng::VAlign vAlign = eng::VAlign::Center;
};
eng::Sprite* createPromptBox(const std::string& text,
                             const std::function<PromptLook(eng::Size)>& look,
                             std::function<void()> onConfirm);

}  // namespace account
