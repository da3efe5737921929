#pragma once
// What the bank dialog's two tabs share: they lie on the bank's frame and
// measure themselves by it, keep the amount as typed while the box shows its
// money text, and show one spinner and one prompt each under their own tags.
#include <functional>
#include <string>

#include "Bank/BankClass.h"
#include "engine/EditBox.h"
#include "engine/Node.h"

class AmountPanel : public eng::Layer, public eng::EditBoxDelegate {
public:
    AmountPanel(int spinnerTag, int promptTag, eng::Size promptArea);
    ~AmountPanel() override;
    bool init() override;

    // The amount box: the raw digits while the player edits, the money text
    // otherwise. Other boxes of the panel are left as typed.
    void editBoxEditingDidBegin(eng::EditBox* box) override;
    void editBoxEditingDidEnd(eng::EditBox* box) override;
    void editBoxTextChanged(eng::EditBox* box, const std::string& text) override;
    void editBoxReturn(eng::EditBox* box) override;

    eng::EditBox* amountBox() const { return amount_; }
    const std::string& rawAmount() const { return raw_; }

protected:
    // Input off and the spinner shown, for a press that may send.
    void startPress();
    // Input back on, the spinner gone, and the prompt with `text`.
    void showPrompt(const std::string& text);
    // Sends through the bank dialog; "isBankConnect" when it does not start.
    void send(BankClass::Request what, std::function<bool()> start);
    // A box of the panel that the panel is the delegate of.
    eng::EditBox* addNumberBox(eng::Size size, const std::string& placeholder,
                               float placeholderSize, eng::Vec2 at, int tag);

    float w_ = 0;  // the bank frame's size
    float h_ = 0;
    eng::EditBox* amount_ = nullptr;

private:
    std::string raw_;  // the amount as typed, unformatted
    int spinnerTag_;
    int promptTag_;
    eng::Size promptArea_;
    std::vector<eng::EditBox*> boxes_;
};
