/*
 * Lays out the player's panel once and later lets the chip board reach its live labels.
 * buildPlayerPanel places pictures and texts by the measured sizes of the pictures before them,
 * and hangs the changing labels under the given tags. bindChips stores callbacks that search by
 * those same tags, so both calls need equal PlayerPanelTags for the chips to find their labels.
 */
#include "Betting/PlayerPanel.h"

#include <cstdio>
#include <string>

#include "Betting/BettingScene.h"
#include "Betting/ChipBoard.h"
#include "Betting/MoneyText.h"
#include "LobbyEngine.h"
#include "ShellText.h"
#include "UserClass.h"
#include "VisibleRect.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

namespace betting {
namespace {

constexpr eng::Color3B kGoldColor{255, 223, 99};
constexpr eng::Color3B kWinColor{114, 255, 0};
constexpr eng::Color3B kCaptionColor{208, 163, 70};
constexpr float kNameWidth = 42;

}  // namespace

void buildPlayerPanel(eng::Node* scene, UserClass& user, const PlayerPanelTags& tags) {
    const eng::Vec2 left = VisibleRect::left();
    const eng::Vec2 bottom = VisibleRect::bottom();
    const eng::Vec2 c = VisibleRect::center();
    // Without a parent the label goes straight onto the scene, and its position is then in scene
    // coordinates instead of the parent's.
    auto addLabel = [scene](eng::Node* parent, const std::string& s, eng::Vec2 p, eng::Vec2 anchor,
                            eng::Color3B color, int tag) {
        auto* l = eng::Label::create(s, "", 8);
        l->setAnchorPoint(anchor);
        l->setPosition(p);
        l->setColor(color);
        (parent ? parent : scene)->addChild(l, 2, tag);
        return l;
    };
    auto* frame = eng::Sprite::create("mirovel/bankerPic.png");
    frame->setAnchorPoint({0, 0});
    frame->setPosition(left.x + 3, bottom.y + 0.3f);
    scene->addChild(frame, 2);
    const float wf = frame->getContentSize().width;
    const float hf = frame->getContentSize().height;
    auto* head = user.userHead();
    // The offset 14.5, 16 is counted from the frame's lower left corner; z order 3 draws the head
    // over the frame at 2.
    head->setPosition(left.x + 3 + 14.5f, bottom.y + 0.3f + 16);
    scene->addChild(head, 3);
    auto* id = eng::Sprite::create("modePage/IDImage.png");
    id->setAnchorPoint({0, 0});
    id->setPosition(left.x + 2 * wf + 19, hf - 8.9f);
    scene->addChild(id, 2);
    auto* smallGold = eng::Sprite::create("modePage/smallGold.png");
    smallGold->setPosition(wf + 9, bottom.y + 10);
    scene->addChild(smallGold, 2);
    const float wg = smallGold->getContentSize().width;
    auto* goldBg = eng::Sprite::create("modePage/goldBg.png");
    goldBg->setAnchorPoint({0, 0});
    goldBg->setPosition(wg + wf + 8, bottom.y + 6);
    scene->addChild(goldBg, 2, tags.goldBg);
    const eng::Size g = goldBg->getContentSize();
    // This label is a child of the background, so it is centred by the background's own size and
    // must be looked up there, not on the scene.
    addLabel(goldBg, getPutMoneyStringByInt(LobbyEngine::getInstance()->getScore()),
             {g.width / 2, g.height / 2}, {0.5f, 0.5f}, kGoldColor, tags.gold);
    addLabel(nullptr, user.interceptString(user.getShowVisitorOrUserNickName(), kNameWidth),
             {left.x + wf + wf / 2 - 11, bottom.y + hf - 11}, {0, 0}, {255, 255, 255}, tags.nick);
    // The summed widths of the id picture, the small gold picture and the gold background set how
    // far right the game id stands, so exchanging one of these images moves it.
    const float s = id->getContentSize().width + wg + g.width;
    char gameId[32];
    // The cast makes the argument match %ld whatever integer type getGameId returns.
    std::snprintf(gameId, sizeof gameId, "%ld",
                  static_cast<long>(LobbyEngine::getInstance()->getGameId()));
    addLabel(nullptr, gameId, {left.x + s + s / 2 - 46, bottom.y + hf - 11.5f}, {0, 0},
             {208, 164, 71}, eng::kInvalidTag);
    addLabel(nullptr, shell::stringsText("pourLabel"), {c.x - 58, bottom.y + 24}, {0.5f, 0.5f},
             kCaptionColor, eng::kInvalidTag);
    // Anchored at its right edge, so a longer number grows to the left, toward its caption, and
    // the right edge stays put.
    addLabel(nullptr, "0", {c.x + 3, bottom.y + 18}, {1, 0}, kGoldColor, tags.ownBets);
    addLabel(nullptr, shell::stringsText("scoreLabel"), {c.x - 58, bottom.y + 12}, {0.5f, 0.5f},
             kCaptionColor, eng::kInvalidTag);
    addLabel(nullptr, "0", {c.x + 3, bottom.y + 6}, {1, 0}, kWinColor, tags.totalWin);
}

void bindChips(ChipBoard& chips, BettingScene* scene, const PlayerPanelTags& tags) {
    // The callbacks copy the tags, as the reference may be gone when they run, but keep the bare
    // scene pointer: the scene must outlive their use. Searching on each call avoids holding a
    // label that has since been replaced, and a missing one gives nullptr.
    chips.goldLabel = [scene, tags]() -> eng::Label* {
        eng::Node* bg = scene->getChildByTag(tags.goldBg);
        return bg ? dynamic_cast<eng::Label*>(bg->getChildByTag(tags.gold)) : nullptr;
    };
    chips.ownTotalLabel = [scene, tags] {
        return dynamic_cast<eng::Label*>(scene->getChildByTag(tags.ownBets));
    };
    // Without a countdown the phase is 0, which is none of the phases 1 to 3, so it does not pass
    // for betting.
    chips.phase = [scene] { return scene->countdown() ? scene->countdown()->getState() : 0; };
    chips.secondsLeft = [scene] { return scene->countdown() ? scene->countdown()->seconds : 0; };
}

}  // namespace betting
