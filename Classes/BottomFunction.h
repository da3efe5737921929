#pragma once
// The strip along the bottom of the lobby hall: the player's avatar, nickname,
// game id and carried gold on the left, the bank, recharge, ranking, activity,
// trumpet and help buttons on the right. It is also the parent of the bank's
// dialogs, under fixed tags that the hall's back key walks; the bank writes
// the carried gold back into the gold label when it closes.
#include <cstdint>
#include <string>

#include "Android/AndroidClass.h"
#include "UserClass.h"
#include "engine/Node.h"

namespace eng {
class Label;
}  // namespace eng

class BottomFunction : public eng::Layer {
public:
    // Children by tag (the hall's back key and the bank rely on them).
    static constexpr int kTagGoldBg = 138;
    static constexpr int kTagGoldLabel = 105;  // child of the gold background
    static constexpr int kTagBankPassword = 200;
    static constexpr int kTagBankPasswordPrompt = 1044;
    static constexpr int kTagSafetyTips = 201;
    static constexpr int kTagNewBankPassword = 202;
    static constexpr int kTagNewBankPasswordPrompt = 1041;
    static constexpr int kTagRanking = 203;
    static constexpr int kTagBank = 204;
    // The buttons' menu, its items in order from the bank button (1: bank,
    // 2: recharge, 3: ranking, 4: activity, 5: trumpet, 6: help), and the
    // avatar's menu with its one item, so that scripts tap them by path.
    static constexpr int kTagButtons = 210;
    static constexpr int kTagBankButton = 1;
    static constexpr int kTagAvatarMenu = 211;
    static constexpr int kTagAvatarItem = 1;
    static constexpr float kNicknameWidth = 42;

    static BottomFunction* create();
    bool init() override;
    void onEnter() override;

    void setScoreCreate(long long gold);
    // Gold in groups of four digits: "123,4567", "-1,0000", "0" (the betting
    // scenes' helper, which every screen shares).
    static std::string getPutMoneyStringByInt(long long gold);
    void userInformationLeftDown();

    void botBankButtonTo();
    void rechargeButtonTo();
    void rankButtonTo();
    void activityButtonTo();
    void msgButtonTo();
    void helpButtonTo();
    void userButtonInit();

    void SafetyTipsModifyPassword();
    void SafetyTipsMdifyCloseBtn(eng::Node* box);
    void onGotoModifyPasswordBtn(eng::Node* box);

    void NoNetworkConnection();
    void removeNetWork(eng::Node* box);

    // Tests: the gold label's text.
    eng::Label* goldLabel() const;

private:
    void buildButtons();

    AndroidClass android_;
    UserClass user_;
    bool built_ = false;
};
