/*
 * Builds the applicant panel from the room's queue and moves the whole layer in and out. init()
 * makes the panel and fills it once; refill() empties the panel and runs the same fill, so
 * pointers to nodes inside the panel do not outlive a refill. The back button is therefore looked
 * up by tag each time it is needed. Closing calls the owner at its start and again at its end,
 * just before the layer removes itself.
 */
#include "Fenrallo/BankerListe.h"

#include <cstdio>

#include "Betting/BankerPanelModel.h"
#include "Game/ZarnikGameRoom.h"
#include "ShellText.h"
#include "VisibleRect.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

namespace {

// One picture for each row; a larger kRowsShown without more names here would leave null paths at
// the end.
constexpr const char* kPlaces[BankerListe::kRowsShown] = {
    "FenralloPage/one.png",  "FenralloPage/two.png",  "FenralloPage/three.png",
    "FenralloPage/four.png", "FenralloPage/five.png", "FenralloPage/six.png"};
constexpr float kRowPitch = 32;
constexpr float kNameWidth = 34;

}  // namespace

BankerListe* BankerListe::create() {
    return eng::createObject<BankerListe>();
}

bool BankerListe::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    panel_ = eng::Sprite::create("FenralloPage/waitBanker.png");
    panel_->setPosition(VisibleRect::left().x - 34, VisibleRect::center().y);
    addChild(panel_, 0, kTagPanel);
    bankerListeContentInit();
    return true;
}

eng::MenuItem* BankerListe::backButton() const {
    eng::Node* menu = panel_ ? panel_->getChildByTag(kTagBackMenu) : nullptr;
    return menu ? dynamic_cast<eng::MenuItem*>(menu->getChildByTag(kTagBack)) : nullptr;
}

void BankerListe::backBtnEnabled(bool enabled) {
    if (eng::MenuItem* back = backButton()) {
        back->setEnabled(enabled);
    }
}

// The layer itself moves, while the panel keeps its place inside it. The target is absolute: x
// goes to the left edge plus 89 and y is kept. The callback follows the move in the sequence, so
// it enables the button only at the end.
void BankerListe::slideIn() {
    backBtnEnabled(false);
    runAction(eng::Sequence::create(
        {eng::MoveTo::create(kSlide, {VisibleRect::left().x + kShownDx, getPositionY()}),
         eng::CallFunc::create([this] { backBtnEnabled(true); })}));
}

void BankerListe::refill() {
    panel_->removeAllChildren();
    bankerListeContentInit();
}

// Only adds children, so the panel must be empty: a second run without the clearing in refill()
// would stack another menu and other rows on the first.
void BankerListe::bankerListeContentInit() {
    ZarnikGameRoom* room = ZarnikGameRoom::getInstance();
    room->getBankerApplicants(applicants_);
    const eng::Size s = panel_->getContentSize();
    panelWidth_ = s.width;
    panelHeight_ = s.height;
    const float h = panelHeight_;

    // The panel's picture draws the back tab beyond its right edge; the
    // button is a clear area of that tab's size, pressed it shows the arrow.
    auto* normal = eng::Sprite::create();
    normal->setContentSize({panelWidth_ / 4.2f, panelHeight_ / 5});
    auto* back =
        eng::MenuItemSprite::create(normal, eng::Sprite::create("FenralloPage/LeftBt-2.png"),
                                    [this](eng::MenuItem*) { moveBackForm(); });
    back->setPosition(VisibleRect::left().x + 100.7f, VisibleRect::center().y - 2.5f);
    auto* menu = eng::Menu::create();
    menu->addChild(back, 0, kTagBack);
    menu->setPosition(0, 0);
    panel_->addChild(menu, 3, kTagBackMenu);

    const uint16_t ownChair = room->GetPlayerChairId();
    const uint16_t bankerChair = room->GetBankerChair();
    auto* queue = eng::Label::create(shell::loginText("RankFew"), "", 9);
    queue->setPosition(panelWidth_ / 2 - 12, h - 34);
    panel_->addChild(queue, 0, kTagQueueText);

    for (int k = 0; k < kRowsShown; ++k) {
        auto* place = eng::Sprite::create(kPlaces[k]);
        // Rows go down 32 apart from h - 67, so the sixth (k = 5) stands at h - 227. A place
        // picture is drawn even where no applicant fills the row.
        place->setPosition(10, h - 67 - kRowPitch * static_cast<float>(k));
        panel_->addChild(place);
    }
    // Without a seat of its own the player holds no bank, whoever does.
    if (ownChair != INVALID_CHAIR && ownChair == bankerChair) {
        queue->setString(shell::loginText("youIsBanker"));
    }
    for (size_t i = 0; i < applicants_.size(); ++i) {
        const CMD_S_ApplyBanker& a = applicants_[i];
        const float row = kRowPitch * static_cast<float>(i);
        // Stands before the row limit so that a player beyond the sixth place still gets a number:
        // at i = 7 the line shows 8 and no row is drawn.
        if (a.chairId == ownChair) {
            // The place number stands in the gap of five blanks.
            queue->setString(shell::loginText("Ranker_1") + "     " + shell::loginText("Ranker_2"));
            auto* number = eng::Label::create(std::to_string(i + 1), "", 9);
            number->setColor({0, 255, 0});
            number->setPosition(queue->getPositionX() + 5, h - 34);
            panel_->addChild(number);
        }
        if (i >= kRowsShown) {
            continue;
        }
        auto* face = eng::Sprite::create(UserClass::avatarPath(a.faceId));
        face->setPosition(34.5f, h - 65 - row);
        panel_->addChild(face, 1, kTagAvatar);
        auto* nick = eng::Label::create(
            userClass_.interceptString(betting::BankerPanelModel::nickOf(a.nickName), kNameWidth),
            "", 8);
        nick->setAnchorPoint({0, 0.5f});
        nick->setPosition(50, h - 75 - row);
        panel_->addChild(nick);
        auto* frame = eng::Sprite::create("FenralloPage/headBg.png");
        frame->setPosition(35, h - 66 - row);
        panel_->addChild(frame, 0, kTagFrame);
    }
}

void BankerListe::moveBackForm() {
    if (onClosing) {
        onClosing();
    }
    backBtnEnabled(false);
    // Ends a slide-in still under way; otherwise two moves would work on the layer at once and the
    // first one's callback would enable the button again.
    stopAllActions();
    runAction(
        eng::Sequence::create({eng::MoveTo::create(kSlide, {VisibleRect::left().x, getPositionY()}),
                               eng::CallFunc::create([this] {
                                   if (onClosed) {
                                       onClosed();
                                   }
                                   // Must come last: the removal can destroy the layer, and
                                   // onClosed with it.
                                   removeFromParent();
                               })}));
}
