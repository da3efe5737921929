#pragma once
// The banker applicant list of the birds-and-beasts game: a panel that slides
// in from the left edge with the first six applicants (avatar and nickname),
// the six place pictures and a line telling the player's own place in the
// queue or that the player holds the bank. A plain layer: it claims no
// touches but those of its back button.
#include <functional>
#include <vector>

#include "Protocol/BettingRecords.h"
#include "UserClass.h"
#include "engine/Node.h"

namespace eng {
class MenuItem;
class Sprite;
}  // namespace eng

class BankerListe : public eng::Layer {
public:
    static constexpr int kTagPanel = 789;
    static constexpr int kTagBack = 1051;
    static constexpr int kTagBackMenu = 1052;
    static constexpr int kTagAvatar = 1053;
    static constexpr int kTagFrame = 20002;
    static constexpr int kTagQueueText = 999999;
    static constexpr int kRowsShown = 6;
    static constexpr float kSlide = 0.5f;
    static constexpr float kShownDx = 89;  // the layer's x when the list is in

    static BankerListe* create();
    bool init() override;

    // The list starts closing (the back button), and it has gone.
    std::function<void()> onClosing;
    std::function<void()> onClosed;

    // Slides in; the back button works once it is in.
    void slideIn();
    // Empties the panel and fills it again from the room's queue.
    void refill();
    void bankerListeContentInit();
    void moveBackForm();
    void backBtnEnabled(bool enabled);

    // Tests.
    const std::vector<CMD_S_ApplyBanker>& applicants() const { return applicants_; }
    eng::Sprite* panel() const { return panel_; }
    eng::MenuItem* backButton() const;

private:
    std::vector<CMD_S_ApplyBanker> applicants_;
    eng::Sprite* panel_ = nullptr;
    float panelWidth_ = 0;
    float panelHeight_ = 0;
    UserClass userClass_;
};
