#include "AccountForm.h"

#include "ShellText.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scale9Sprite.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"

namespace account {

eng::EditBox* createTextBox(eng::EditBoxDelegate* delegate, const std::string& title, bool masked) {
    auto* box = eng::EditBox::create({125, 25}, eng::Scale9Sprite::create());
    box->setFont("Arial", 9);
    box->setFontColor(eng::Color3B{255, 255, 255});
    box->setPlaceHolder(shell::stringsText("DefaultPrompt"));
    box->setPlaceholderFontColor(eng::Color3B{78, 98, 124});
    box->setMaxLength(account::kBoxCharacters);
    box->setReturnType(eng::EditBox::ReturnType::Done);
    box->setTitle(title);
    if (masked) {
        box->setInputFlag(eng::EditBox::InputFlag::Password);
    }
    box->setDelegate(delegate);
    return box;
}

std::string digestAscii(const Digest16& digest) {
    std::string ascii;
    for (size_t i = 0; i < digest.length(); ++i) {
        ascii.push_back(static_cast<char>(digest.data[i]));
    }
    return ascii;
}

void storeAccountIdentity(const std::string& account, const Digest16* typedDigest,
                          const LobbyLogonSuccess& answer) {
    auto& store = eng::SettingsStore::instance();
    store.setString("name", account);
    if (typedDigest != nullptr) {
        const auto data = shell::digestToData(*typedDigest);
        store.setData("password", data.data(), data.size());
        store.setString("UserPasswordASCII", digestAscii(*typedDigest));
    }
    store.setString("userNickname", answer.nickName.toUtf8());
    // The store keeps ints; ids above INT32_MAX come back as the same bits.
    store.setInt("id", static_cast<int>(answer.userId));
    store.setInt("gameId", static_cast<int>(answer.gameId));
    store.flush();
    store.setBool("logoutBtn", true);
    store.setBool("UserOrVisitorSinin", true);
    store.setString("loginTitle", shell::stringsText("username"));
    store.flush();
}

eng::Sprite* createPromptBox(const std::string& text,
                             const std::function<PromptLook(eng::Size)>& place,
                             std::function<void()> onConfirm) {
    auto* box = eng::Sprite::create("loginPage/dialogBox.png");
    const PromptLook look = place(box->getContentSize());
    auto* label = eng::Label::create(text, "", 10, look.textArea, eng::HAlign::Center, look.vAlign);
    if (look.whiteText) {
        label->setTextColor({255, 255, 255, 255});
    }
    label->setPosition(look.textAt);
    box->addChild(label);
    auto* ok =
        eng::MenuItemImage::create("common/sureItem.png", "common/sureItem-1.png",
                                   [confirm = std::move(onConfirm)](eng::MenuItem*) { confirm(); });
    ok->setPosition(look.buttonAt);
    auto* menu = eng::Menu::create({ok});
    menu->setPosition(0, 0);
    box->addChild(menu, look.menuZ);
    return box;
}

}  // namespace account
