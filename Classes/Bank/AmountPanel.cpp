#include "Bank/AmountPanel.h"

#include "Bank/BankShared.h"
#include "ShellText.h"
#include "engine/Sprite.h"

AmountPanel::AmountPanel(int spinnerTag, int promptTag, eng::Size promptArea)
    : spinnerTag_(spinnerTag), promptTag_(promptTag), promptArea_(promptArea) {}

AmountPanel::~AmountPanel() {
    for (eng::EditBox* box : boxes_) {
        box->setDelegate(nullptr);
    }
}

bool AmountPanel::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    // Loaded only for its size: the panel lies on the bank's frame.
    const eng::Size frame = eng::Sprite::create("common/popBox.png")->getContentSize();
    w_ = frame.width;
    h_ = frame.height;
    return true;
}

eng::EditBox* AmountPanel::addNumberBox(eng::Size size, const std::string& placeholder,
                                        float placeholderSize, eng::Vec2 at, int tag) {
    eng::EditBox* box = bank::numberBox(size, placeholder, placeholderSize, this);
    box->setPosition(at);
    addChild(box, 0, tag);
    boxes_.push_back(box);
    return box;
}

void AmountPanel::editBoxEditingDidBegin(eng::EditBox* box) {
    if (box == amount_ && !raw_.empty()) {
        box->setText(raw_);
    }
}

void AmountPanel::editBoxEditingDidEnd(eng::EditBox* box) {
    if (box == amount_ && !raw_.empty()) {
        box->setText(bank::shownAmount(raw_));
    }
}

void AmountPanel::editBoxTextChanged(eng::EditBox* box, const std::string& text) {
    if (box != amount_) {
        return;
    }
    raw_ = text;
    if (!text.empty()) {
        box->setText(bank::shownAmount(text));
    }
}

void AmountPanel::editBoxReturn(eng::EditBox*) {}

void AmountPanel::startPress() {
    shell::setAllInput(false);
    removeChildByTag(spinnerTag_);
    bank::addSpinner(this, {w_ / 2, h_ / 2}, 5, spinnerTag_);
}

void AmountPanel::showPrompt(const std::string& text) {
    shell::setAllInput(true);
    removeChildByTag(spinnerTag_);
    bank::addPrompt(this, {w_ / 2, h_ / 2}, 100, promptTag_, text,
                    bank::PromptPlace::centred(promptArea_, 15, -20));
}

void AmountPanel::send(BankClass::Request what, std::function<bool()> start) {
    auto notStarted = [this] { showPrompt(bank::loginText("isBankConnect")); };
    if (BankClass* bankDialog = BankClass::of(this)) {
        bankDialog->sendRequest(what, std::move(start), notStarted);
    } else {
        notStarted();
    }
}
