#include "Mirovel/VillageList.h"

#include "Betting/BankerPanelModel.h"
#include "Game/ZarnikGameRoom.h"
#include "SingleClass.h"
#include "VisibleRect.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

VillageList* VillageList::create() {
    return eng::createObject<VillageList>();
}

bool VillageList::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    auto* bg = eng::Sprite::create("mirovel/villageBg.png");
    bg->setAnchorPoint({0, 0});
    const eng::Vec2 left = VisibleRect::left();
    const eng::Vec2 bottom = VisibleRect::bottom();
    if (SingleClass::singleClass()->currentGame == 2) {
        bg->setPosition(left.x + 2.5f, bottom.y + 18);
    } else {
        bg->setPosition(left.x + 28, bottom.y + 45);
    }
    addChild(bg, 1, kTagBackground);
    const eng::Size s = bg->getContentSize();
    auto place = [bg](const char* file, eng::Vec2 at) {
        auto* p = eng::Sprite::create(file);
        p->setPosition(at);
        bg->addChild(p);
    };
    place("mirovel/userHead.png", {30, s.height - 15});
    place("mirovel/nickName.png", {90, s.height - 15});
    place("SetPresonInformation/line.png", {s.width / 2, s.height - 19});
    refreshTableview();
    return true;
}

void VillageList::refreshTableview() {
    eng::Node* bg = getChildByTag(kTagBackground);
    if (bg == nullptr) {
        return;
    }
    bg->removeChildByTag(kTagTable);
    ZarnikGameRoom::getInstance()->getBankerApplicants(applicants_);
    shown_.clear();
    auto* table = eng::Node::create();
    table->setContentSize({kCellWidth, kTableHeight});
    table->setClippingToBounds(true);
    table->setPosition(5, 7);
    bg->addChild(table, 1, kTagTable);
    const size_t n = applicants_.size();
    for (size_t i = 0; i < n; ++i) {
        // The newest applicant on top.
        const CMD_S_ApplyBanker& a = applicants_[n - 1 - i];
        auto* cell = eng::Node::create();
        cell->setContentSize({kCellWidth, kCellHeight});
        cell->setPosition(0, kTableHeight - static_cast<float>(i + 1) * kCellHeight);
        table->addChild(cell);
        auto* head = eng::Sprite::create(UserClass::avatarPath(a.faceId));
        head->setPosition(25, 8);
        cell->addChild(head, 3);
        const std::string nick =
            user_.interceptString(betting::BankerPanelModel::nickOf(a.nickName), 58);
        shown_.push_back(nick);
        auto* label = eng::Label::create(nick, "", 8);
        label->setAnchorPoint({1, 0.5f});
        label->setPosition(105, 8);
        cell->addChild(label, 3);
        auto* rule = eng::Sprite::create("SetPresonInformation/line.png");
        rule->setPosition(60, 1);
        cell->addChild(rule);
    }
}
