#pragma once
// What the bank's dialogs share: reading typed amounts and game ids, the
// texts of their string files, their prompt boxes, spinners and text boxes,
// and the rule by which a visitor's new password digest is stored. Main thread.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "CallbackGuard.h"
#include "Protocol/DiscReason.h"
#include "Protocol/LobbyRecords.h"
#include "engine/Types.h"

namespace eng {
class EditBox;
class EditBoxDelegate;
class Node;
class Sprite;
}  // namespace eng

namespace bank {

// A typed amount read as a signed decimal 64-bit number: an optional sign,
// then digits only. Anything else is NotANumber; a number outside the signed
// 64-bit range is TooLarge or TooSmall, never a wrapped or clamped value.
enum class AmountRead { Ok, Empty, NotANumber, TooLarge, TooSmall };
struct Amount {
    AmountRead read = AmountRead::Empty;
    int64_t value = 0;  // only for Ok
};
Amount readAmount(std::string_view text);
// What an amount box shows of a typed text: its money text ("12,3456") when
// it reads as a number, else the text as typed.
std::string shownAmount(const std::string& typed);

// A receiver's game id as typed: 1 to 10 digits and at most 4294967295.
std::optional<uint32_t> readGameId(std::string_view text);

// Texts of "fonts/loginStr.xml", "fonts/strings.xml" and
// "common/getRewardStrings.xml".
std::string loginText(const std::string& key);
std::string stringsText(const std::string& key);
std::string rewardText(const std::string& key);
// The text to show for a message that may be missing: the message, or the
// text of `fallbackKey` of "fonts/loginStr.xml" (by default the bank's own
// text that the request has ended and the balances want a refresh).
std::string shownMessage(const std::string& message, const char* fallbackKey = nullptr);
// Keys of "fonts/loginStr.xml" the bank adds: the fallbacks of the bank
// dialog and of the password dialogs, which show no balances, and the prompt
// after a connection lost while a gift was out.
inline constexpr const char* kNoMessageKey = "bankNoMessage";
inline constexpr const char* kCheckNoMessageKey = "bankCheckNoMessage";
inline constexpr const char* kPasswordSetKey = "bankPasswordSet";
inline constexpr const char* kPasswordNotSetKey = "bankPasswordNotSet";
inline constexpr const char* kPasswordChangedKey = "bankPasswordChanged";
inline constexpr const char* kPasswordNotChangedKey = "bankPasswordNotChanged";
inline constexpr const char* kGiftUnknownKey = "giftOutcomeUnknown";

// "loginPage/dialogBox.png" with `text` (shownMessage of it) in a box of
// `area` at `textAt`, aligned to the top, and an OK button at `buttonAt`
// (both in the picture's coordinates, from its size). The picture swallows
// every touch. OK gets the picture.
struct PromptPlace {
    eng::Size area;
    std::function<eng::Vec2(eng::Size)> textAt;
    std::function<eng::Vec2(eng::Size)> buttonAt;
    int menuZ = 1;
    bool whiteText = false;
    // Text and button on the vertical middle line, `textDy` and `buttonDy`
    // points above the picture's centre.
    static PromptPlace centred(eng::Size area, float textDy, float buttonDy, int menuZ = 1);
};
eng::Sprite* promptBox(const std::string& text, const PromptPlace& place,
                       std::function<void(eng::Node*)> onOk);
// A prompt box added to `parent` at `at` (z, tag); OK removes it unless
// `onOk` says otherwise.
eng::Sprite* addPrompt(eng::Node* parent, eng::Vec2 at, int z, int tag, const std::string& text,
                       const PromptPlace& place, std::function<void(eng::Node*)> onOk = {});

// The busy spinner at `at` of `parent` (z, tag), swallowing every touch.
eng::Node* addSpinner(eng::Node* parent, eng::Vec2 at, int z, int tag);

// A password box of 125 x 25: "Arial" 9 in white, `placeholder` in (78, 98,
// 124), at most 16 characters, typed characters hidden.
eng::EditBox* passwordBox(const std::string& placeholder, const std::string& title,
                          eng::EditBoxDelegate* delegate);
// An amount or id box of `size`: numeric, at most 30 characters.
eng::EditBox* numberBox(eng::Size size, const std::string& placeholder, float placeholderSize,
                        eng::EditBoxDelegate* delegate);

// Makes the lobby client the transport's listener and these two its
// user-service and disconnect callbacks, through `guard`, so that they never
// reach a dialog that is gone.
void takeLobbyCallbacks(const CallbackGuard& guard,
                        std::function<void(CMD_GP_UserServiceRsp)> onAnswer,
                        std::function<void(ENUM_DISC_REASON)> onDisconnect);

// The key of the first check that failed, in order, or nullptr when none did.
struct Check {
    bool failed;
    const char* key;
};
const char* firstFailure(std::initializer_list<Check> checks);

// The rule for a visitor whose one digest is both the sign-in and the bank
// password: the digest of `password` under "VisitorBankPassword" (66 bytes)
// and "VisitorPasswordASCII" (32 digits), flushed, and kept by the lobby
// client as its sign-in digest. Called only after the server confirmed it.
void storeVisitorPassword(const std::string& password);

// Whether the lobby client's kept sign-in digest is the built-in default
// visitor password's: the player then sets a first bank password instead of
// typing one.
bool signsInWithDefaultPassword();

}  // namespace bank
