#pragma once
// A betting scene's banker panel on its screen: the model's state drawn into
// the layout rows "bankerNick", "bankerWin", "bankerRounds" and "bankerGold"
// and the buttons "apply" and "down", with the room's banker and the player's
// nickname read in one place. The scene keeps its own pictures and places
// for the avatar, the notices and the refused prompt.
#include <string>

#include "Betting/BankerPanelModel.h"
#include "UserClass.h"

namespace eng {
class Node;
}

namespace betting {

class SceneLayout;

class BankerPanelView {
public:
    static constexpr float kNameWidth = 42;

    // The banker's nickname is cut to `nameWidth` points.
    explicit BankerPanelView(const SceneLayout& layout, float nameWidth = kNameWidth)
        : layout_(&layout), nameWidth_(nameWidth) {}

    // The room's banker, and the player's nickname as UTF-8.
    static BankerSnapshot roomBanker();
    static std::string playerNick();
    static const char* noticePicture(BankerNotice notice);

    const BankerPanelModel& model() const { return model_; }

    void refresh();
    void initialFill(bool resultPhase);
    // The apply button pressed and what the client answered: true when the
    // refused prompt is to be shown now.
    bool applyPressed(bool sent);
    void promptClosed() { model_.promptClosed(); }
    void cancelSeen(const CMD_S_CancelBanker& cancel);
    BankerNotice changeSeen(const CMD_S_ChangeBanker& change);
    // Both buttons off for 0.2 s after a press, on the scene's timer.
    void pauseButtons(eng::Node* scene);

private:
    void show();

    const SceneLayout* layout_;
    float nameWidth_;
    BankerPanelModel model_;
    UserClass user_;  // fits the nickname to the panel
};

}  // namespace betting
