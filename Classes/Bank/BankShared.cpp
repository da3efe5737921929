#include "Bank/BankShared.h"

#include <limits>
#include <memory>

#include "AccountForm.h"
#include "BottomFunction.h"
#include "LobbyEngine.h"
#include "NetEngine.h"
#include "ShellText.h"
#include "buffAnimation.h"
#include "engine/Dictionary.h"
#include "engine/EditBox.h"
#include "engine/Scale9Sprite.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"

namespace bank {

namespace {

constexpr int kBoxCharacters = 30;
constexpr int kPasswordCharacters = 16;
constexpr eng::Color3B kPlaceholderColor{78, 98, 124};

}  // namespace

Amount readAmount(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    bool negative = false;
    if (text.front() == '-' || text.front() == '+') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return {AmountRead::NotANumber};
    }
    // Accumulated as a negative number, whose range is the larger one.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    int64_t value = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9') {
            return {AmountRead::NotANumber};
        }
        const int digit = ch - '0';
        if (value < (kMin + digit) / 10) {
            return {negative ? AmountRead::TooSmall : AmountRead::TooLarge};
        }
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == kMin) {
            return {AmountRead::TooLarge};
        }
        value = -value;
    }
    return {AmountRead::Ok, value};
}

std::string shownAmount(const std::string& typed) {
    const Amount a = readAmount(typed);
    return a.read == AmountRead::Ok ? BottomFunction::getPutMoneyStringByInt(a.value) : typed;
}

std::optional<uint32_t> readGameId(std::string_view text) {
    if (text.empty() || text.size() > 10) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<uint64_t>(ch - '0');
    }
    if (value > std::numeric_limits<uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

std::string loginText(const std::string& key) {
    return shell::loginText(key);
}

std::string stringsText(const std::string& key) {
    return shell::stringsText(key);
}

std::string rewardText(const std::string& key) {
    return eng::Dictionary::createWithContentsOfFile("common/getRewardStrings.xml")
        .valueForKey(key);
}

std::string shownMessage(const std::string& message, const char* fallbackKey) {
    return message.empty() ? loginText(fallbackKey ? fallbackKey : kNoMessageKey) : message;
}

eng::Sprite* promptBox(const std::string& text, const PromptPlace& place,
                       std::function<void(eng::Node*)> onOk) {
    // The OK handler needs the picture, which exists only once it is made.
    auto self = std::make_shared<eng::Node*>(nullptr);
    eng::Sprite* box = account::createPromptBox(
        shownMessage(text),
        [&place](eng::Size s) -> account::PromptLook {
            return {place.area,  place.textAt(s), place.buttonAt(s),
                    place.menuZ, place.whiteText, eng::VAlign::Top};
        },
        [self, onOk = std::move(onOk)] { onOk(*self); });
    *self = box;
    shell::swallowTouches(box);
    return box;
}

PromptPlace PromptPlace::centred(eng::Size area, float textDy, float buttonDy, int menuZ) {
    return {area, [textDy](eng::Size s) { return eng::Vec2(s.width / 2, s.height / 2 + textDy); },
            [buttonDy](eng::Size s) { return eng::Vec2(s.width / 2, s.height / 2 + buttonDy); },
            menuZ};
}

eng::Sprite* addPrompt(eng::Node* parent, eng::Vec2 at, int z, int tag, const std::string& text,
                       const PromptPlace& place, std::function<void(eng::Node*)> onOk) {
    if (!onOk) {
        onOk = [](eng::Node* prompt) { prompt->removeFromParent(); };
    }
    eng::Sprite* box = promptBox(text, place, std::move(onOk));
    box->setPosition(at);
    parent->addChild(box, z, tag);
    return box;
}

eng::Node* addSpinner(eng::Node* parent, eng::Vec2 at, int z, int tag) {
    auto* spinner = buffAnimation::create();
    spinner->setPosition(at);
    shell::swallowTouches(spinner);
    parent->addChild(spinner, z, tag);
    return spinner;
}

eng::EditBox* passwordBox(const std::string& placeholder, const std::string& title,
                          eng::EditBoxDelegate* delegate) {
    auto* box = eng::EditBox::create({125, 25}, eng::Scale9Sprite::create());
    box->setFont("Arial", 9);
    box->setFontColor(eng::Color3B{255, 255, 255});
    box->setPlaceHolder(placeholder);
    box->setPlaceholderFontColor(kPlaceholderColor);
    box->setMaxLength(kPasswordCharacters);
    box->setInputFlag(eng::EditBox::InputFlag::Password);
    box->setTitle(title);
    box->setDelegate(delegate);
    return box;
}

eng::EditBox* numberBox(eng::Size size, const std::string& placeholder, float placeholderSize,
                        eng::EditBoxDelegate* delegate) {
    auto* box = eng::EditBox::create(size, eng::Scale9Sprite::create());
    box->setPlaceHolder(placeholder);
    box->setPlaceholderFontSize(placeholderSize);
    box->setPlaceholderFontColor(kPlaceholderColor);
    box->setMaxLength(kBoxCharacters);
    box->setInputMode(eng::EditBox::InputMode::Numeric);
    box->setDelegate(delegate);
    return box;
}

void takeLobbyCallbacks(const CallbackGuard& guard,
                        std::function<void(CMD_GP_UserServiceRsp)> onAnswer,
                        std::function<void(ENUM_DISC_REASON)> onDisconnect) {
    auto* lobby = LobbyEngine::getInstance();
    lobby->registNetEngine(NetEngine::getInstance());
    lobby->registUserServiceCallback(guard.wrap(std::move(onAnswer)));
    lobby->registDiscCallback(guard.wrap(std::move(onDisconnect)));
}

const char* firstFailure(std::initializer_list<Check> checks) {
    for (const Check& c : checks) {
        if (c.failed) {
            return c.key;
        }
    }
    return nullptr;
}

void storeVisitorPassword(const std::string& password) {
    const Digest16 digest = passwordDigest(password);
    auto& store = eng::SettingsStore::instance();
    const auto data = shell::digestToData(digest);
    store.setData("VisitorBankPassword", data.data(), data.size());
    store.setString("VisitorPasswordASCII", account::digestAscii(digest));
    store.flush();
    LobbyEngine::getInstance()->setPasswordUniCode(digest.data);
}

bool signsInWithDefaultPassword() {
    Digest16 kept;
    LobbyEngine::getInstance()->getPasswordUniCode(kept.data);
    const Digest16 standard = defaultVisitorPasswordDigest();
    return kept.toUtf8() == standard.toUtf8();
}

}  // namespace bank
