#pragma once
// The whole banker panel of a wheel scene: the panel's texts and buttons
// (BankerPanelView), the banker's avatar, the apply and step-down requests
// with their short pause, the apply-refused prompt, the notice of a banker
// change and the applicant popup. The scenes differ only in the places, tags
// and rules of BankerLook.
#include <functional>
#include <string>

#include "Betting/BankerPanelModel.h"
#include "Betting/BankerPanelView.h"
#include "Betting/SceneLayout.h"
#include "Protocol/BettingRecords.h"
#include "engine/Node.h"

namespace eng {
class Sprite;
}

namespace betting {

struct BankerLook {
    float nameWidth = BankerPanelView::kNameWidth;  // the banker's name is cut to it
    // Where the avatar (z 4), the apply-refused prompt (z 8, 1 s) and the
    // notice of a banker change (2 s) stand.
    std::function<eng::Vec2(const SceneLayout&)> avatarAt;
    std::function<eng::Vec2()> promptAt;
    std::string promptPicture = "loginPage/smallDialog1.png";
    std::function<eng::Vec2()> noticeAt;
    int noticeZ = 4;
    int noticeTag = 888;
    int listTag = 203;              // the applicant popup, z 5
    std::string listMenu = "menu";  // the layout row holding the list toggle
    int listToggleTag = 201;
    // A refused apply gives both buttons back at once, ending a pause.
    bool refusedFreesButtons = false;
};

class BankerView {
public:
    // The timer of BankerPanelView::pauseButtons.
    static constexpr const char* kButtonTimer = "bankerButton";
    static constexpr const char* kNoticeTimer = "cleanChangeBanker";

    // `scene` and `layout` outlive the view (the scene owns all three).
    BankerView(eng::Node* scene, const SceneLayout& layout, BankerLook look);

    void refresh() { panel_.refresh(); }
    // The first fill, then the avatar.
    void initialFill(bool resultPhase);
    void initFaceId();
    void refreshFaceId();
    // The scene's screen was built anew: the old avatar went with it.
    void forgetAvatar() { avatar_ = nullptr; }

    // The buttons and the popup's toggle.
    void apply();
    void stepDown();
    void toggleList();

    // The room's messages.
    void applicantsChanged();
    void cancelSeen(const CMD_S_CancelBanker& cancel);
    void changeSeen(const CMD_S_ChangeBanker& change);
    void clearNotice();

    const BankerPanelModel& model() const { return panel_.model(); }

private:
    void showNotice(BankerNotice notice);
    void refreshList();

    eng::Node* scene_;
    const SceneLayout& layout_;
    BankerLook look_;
    BankerPanelView panel_;
    eng::Sprite* avatar_ = nullptr;
};

}  // namespace betting
