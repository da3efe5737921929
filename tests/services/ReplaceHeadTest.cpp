// The avatar chooser on its two carousels against the local lobby server: the
// face it opens on, taps, flicks both ways and an over-drag past the first
// cell, cell reuse, and the sure button's three endings.
#include <gtest/gtest.h>

#include <cmath>

#include "Services/ReplaceHead.h"
#include "Services/SetPersonInformation.h"
#include "ServicesFixture.h"
#include "UserClass.h"

namespace {

using servicetest::runningScreen;
using servicetest::strings;

constexpr float kCell = ReplaceHead::kCellWidth;

// Whether a sprite shows the picture `path` (texture paths are full paths).
bool shows(const eng::Sprite* sprite, const std::string& path) {
    const std::string& p = sprite->getTexture()->getPath();
    return p.size() >= path.size() && p.compare(p.size() - path.size(), path.size(), path) == 0;
}

class ReplaceHeadTest : public servicetest::ServicesFixture {
protected:
    // Signs the visitor in with `face` as its avatar and opens the personal
    // information screen with the chooser over it.
    ReplaceHead* openWithFace(uint16_t face) {
        const auto visitor = accounts.findOrCreateVisitor(AndroidClass().getMachineID(), "phone",
                                                          defaultVisitorPasswordDigest().toUtf8());
        accounts.update(visitor.userId, [face](kovi::server::Account& a) {
            a.faceId = face;
            return true;
        });
        signInVisitor();
        world.run(SetPersonInformation::createScene());
        screen = runningScreen<SetPersonInformation>();
        screen->changeHeadPictureMenuCallBack();
        world.session.step();
        return dynamic_cast<ReplaceHead*>(
            screen->getChildByTag(SetPersonInformation::kTagReplaceHead));
    }
    // The world point of the middle of cell `index` of a carousel (shown now).
    eng::Vec2 cellPoint(CCCustomTableView* table, long index) {
        return table->getContainer()->convertToWorldSpace({index * kCell + kCell / 2, 12});
    }
    void drag(CCCustomTableView* table, float dx) {
        const eng::Vec2 start = table->convertToWorldSpace({80, 12});
        backend().touchDown(start);
        world.session.step();
        const float dir = dx > 0 ? 1.f : -1.f;
        backend().touchMove({start.x + 4 * dir, start.y});
        world.session.step();
        for (float moved = 0; std::fabs(moved) < std::fabs(dx); moved += 15 * dir) {
            backend().touchMove({start.x + 4 * dir + moved + 15 * dir, start.y});
            world.session.step();
        }
        backend().touchUp({start.x + 4 * dir + dx, start.y});
        world.session.step();
    }
    bool settled(CCCustomTableView* table) {
        return !table->isScheduled(CustomScrollView::kGlideKey) &&
               !table->isScheduled(CustomScrollView::kAnimatedScrollKey);
    }
    void settle(CCCustomTableView* table) {
        for (int i = 0; i < 400 && !settled(table); ++i) {
            world.session.step();
        }
        world.session.step(20);
    }
    long firstColumn(CCCustomTableView* table) {
        return table->columnAt(table->getContentOffset().x);
    }

    SetPersonInformation* screen = nullptr;
};

TEST_F(ReplaceHeadTest, OpensOnTheCurrentFaceFirstInItsCarousel) {
    ReplaceHead* chooser = openWithFace(119);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->chosenFace(), 119);
    EXPECT_EQ(chooser->carousel(true)->getContentOffset().x, -119 * kCell);
    EXPECT_EQ(chooser->carousel(false)->getContentOffset().x, 0);
    EXPECT_TRUE(chooser->panel()->getChildByTag(ReplaceHead::kTagManFrame)->isVisible());
    EXPECT_FALSE(chooser->panel()->getChildByTag(ReplaceHead::kTagWomanFrame)->isVisible());
    chooser->removeFromParent();

    // The woman set opens on face 120 as its cell 0.
    accounts.update(LobbyEngine::getInstance()->getUserId(), [](kovi::server::Account& a) {
        a.faceId = 120;
        return true;
    });
    chooser = openWithFace(120);
    EXPECT_EQ(chooser->chosenFace(), 120);
    EXPECT_EQ(chooser->womanFace(), 120);
    EXPECT_EQ(chooser->carousel(false)->getContentOffset().x, 0);
    EXPECT_TRUE(chooser->panel()->getChildByTag(ReplaceHead::kTagWomanFrame)->isVisible());
}

TEST_F(ReplaceHeadTest, TapsChooseTheTouchedFaceAndSwitchingSetsRestoresTheLastChoice) {
    ReplaceHead* chooser = openWithFace(5);
    CCCustomTableView* man = chooser->carousel(true);
    CCCustomTableView* woman = chooser->carousel(false);
    man->setContentOffset({-248 * kCell, 0});
    backend().tap(cellPoint(man, 250));
    world.session.step();
    EXPECT_EQ(chooser->chosenFace(), 10);  // 250 mod 120
    settle(man);
    EXPECT_EQ(man->getContentOffset().x, -250 * kCell);  // the touched cell slid to the left edge
    EXPECT_EQ(chooser->chosenFace(), 10);

    backend().tap(cellPoint(woman, 5));
    world.session.step();
    EXPECT_EQ(chooser->chosenFace(), 125);
    EXPECT_TRUE(chooser->panel()->getChildByTag(ReplaceHead::kTagWomanFrame)->isVisible());
    EXPECT_TRUE(shows(chooser->previewAvatar(), UserClass::avatarPath(125)));
    settle(woman);

    chooser->manMenutolg();
    EXPECT_EQ(chooser->chosenFace(), 10);
    chooser->womanMenutolg();
    EXPECT_EQ(chooser->chosenFace(), 125);
}

TEST_F(ReplaceHeadTest, AfterFlicksAndAnOverDragTheFaceIsTheOneAtTheLeftEdge) {
    ReplaceHead* chooser = openWithFace(130);  // the woman set leads
    CCCustomTableView* man = chooser->carousel(true);
    // A flick towards later cells.
    drag(man, -120);
    settle(man);
    const long column = firstColumn(man);
    EXPECT_GT(column, 0);
    EXPECT_EQ(std::fmod(man->getContentOffset().x, kCell), 0.0f);
    EXPECT_EQ(chooser->chosenFace(), ReplaceHead::faceOfCell(true, column));
    EXPECT_TRUE(chooser->panel()->getChildByTag(ReplaceHead::kTagManFrame)->isVisible());

    // Back towards the start, within range.
    man->setContentOffset({-40 * kCell, 0});
    drag(man, 60);
    settle(man);
    EXPECT_EQ(chooser->chosenFace(), ReplaceHead::faceOfCell(true, firstColumn(man)));
    EXPECT_LT(firstColumn(man), 40);

    // Past the first cell: the content springs back to cell 0, and so does the face.
    man->setContentOffset({-2 * kCell, 0});
    drag(man, 150);
    settle(man);
    EXPECT_EQ(man->getContentOffset().x, 0);
    EXPECT_EQ(chooser->chosenFace(), 0);
}

TEST_F(ReplaceHeadTest, CarouselsReuseTheirCellsInsteadOfBuildingNewOnes) {
    ReplaceHead* chooser = openWithFace(0);
    const int built = chooser->cellsBuilt();
    EXPECT_LE(built, 16);  // two windows of six or seven cells
    CCCustomTableView* man = chooser->carousel(true);
    for (int i = 1; i <= 200; ++i) {
        man->setContentOffset({-i * 7 * kCell, 0});
    }
    EXPECT_LE(chooser->cellsBuilt(), built + 2);
    EXPECT_LE(man->usedCellCount() + man->freeCellCount(), 16u);
    // A recycled cell shows the avatar of its new index.
    eng::TableViewCell* cell = man->cellAtIndex(1400);
    ASSERT_NE(cell, nullptr);
    auto* avatar = dynamic_cast<eng::Sprite*>(cell->getChildByTag(ReplaceHead::kTagCellAvatar));
    ASSERT_NE(avatar, nullptr);
    EXPECT_TRUE(shows(avatar, UserClass::avatarPath(1400 % 120)));
}

TEST_F(ReplaceHeadTest, AcceptedChangeIsStoredAndShownThenRefusalsKeepTheChooser) {
    ReplaceHead* chooser = openWithFace(3);
    chooser->carousel(true)->setContentOffset({-40 * kCell, 0});
    backend().tap(cellPoint(chooser->carousel(true), 42));
    world.session.step();
    ASSERT_EQ(chooser->chosenFace(), 42);
    chooser->sureBtn();
    ASSERT_TRUE(
        stepUntil([&] { return !screen->getChildByTag(SetPersonInformation::kTagReplaceHead); }));
    EXPECT_EQ(store().getInt("visitorFacedId"), 42);
    EXPECT_EQ(account().faceId, 42);
    EXPECT_EQ(LobbyEngine::getInstance()->getFaceId(), 42);
    auto* avatar =
        dynamic_cast<eng::Sprite*>(screen->getChildByTag(SetPersonInformation::kTagAvatar));
    EXPECT_TRUE(shows(avatar, UserClass::avatarPath(42)));
    EXPECT_TRUE(eng::Director::getInstance()->getEventDispatcher().isEnabled());
    ASSERT_TRUE(transportFree());

    // A stored digest the server does not know: refused with its text.
    screen->changeHeadPictureMenuCallBack();
    world.session.step();
    chooser =
        dynamic_cast<ReplaceHead*>(screen->getChildByTag(SetPersonInformation::kTagReplaceHead));
    const auto wrong = shell::digestToData(passwordDigest("wrongwrong"));
    store().setData("VisitorBankPassword", wrong.data(), wrong.size());
    chooser->sureBtn();
    ASSERT_TRUE(stepUntil([&] { return chooser->getChildByTag(ReplaceHead::kTagPrompt); }));
    EXPECT_TRUE(backend().drewText("The avatar cannot be changed."));
    EXPECT_EQ(chooser->panel()->getChildByTag(ReplaceHead::kTagSpinner), nullptr);
    EXPECT_TRUE(eng::Director::getInstance()->getEventDispatcher().isEnabled());
    chooser->removeDialog(chooser->getChildByTag(ReplaceHead::kTagPrompt));
    ASSERT_TRUE(transportFree());

    // The transport is taken: the request cannot start.
    kovitest::ScriptedPeer peer;
    holdTransport(peer);
    chooser->sureBtn();
    world.session.step();
    EXPECT_TRUE(backend().drewText(strings("Disconect")));
    EXPECT_EQ(store().getInt("visitorFacedId"), 42);
    releaseTransport();

    // Closing stores nothing.
    chooser->bankCloseBtn();
    EXPECT_EQ(store().getInt("visitorFacedId"), 42);
}

}  // namespace
