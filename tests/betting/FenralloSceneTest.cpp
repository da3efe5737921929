// The birds-and-beasts scene entered from the lobby hall against the local
// game room of kind 110, whose clock stands still unless a test moves it; the
// rounds a test needs exactly are fed to the betting-game client as its
// connection thread hands messages over.
#include <algorithm>
#include <cstring>
#include <map>

#include "Betting/MoneyText.h"
#include "Fenrallo/BankerListe.h"
#include "Fenrallo/FenralloRecord.h"
#include "Fenrallo/FenralloScene.h"
#include "Protocol/RecordCodec.h"
#include "SceneFixture.h"
#include "ShellText.h"
#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

namespace bettingtest {
namespace {

using fenrallo::FenralloRing;

class BirdsGame : public SceneFixture {
protected:
    BirdsGame() { kind = 110; }

    // Signs in and goes from the hall's birds-and-beasts button to the first phase.
    FenralloScene* enter() {
        signIn();
        return enterGame<FenralloScene>(&ModeScene::fenralloButtonTo);
    }

    static ZarnikGameRoom* room() { return ZarnikGameRoom::getInstance(); }

    void feedBytes(uint16_t subCmd, const std::vector<uint8_t>& body) {
        char* copy = new char[body.size()];
        std::memcpy(copy, body.data(), body.size());
        NetEngine* engine = NetEngine::getInstance();
        engine->GetNetThreadMutex();
        room()->onServerMessageReceived(MDM_GF_GAME, subCmd, copy, static_cast<int>(body.size()));
        engine->RelNetThreadMutex();
    }
    template <typename R>
    void feed(uint16_t subCmd, const R& record) {
        const auto b = rec::encode(record);
        feedBytes(subCmd, {b.begin(), b.end()});
    }
    void roundEnd(uint8_t seconds, uint8_t winIndex) {
        CMD_S_GameEnd m;
        m.timeLeave = seconds;
        m.winIndex = winIndex;
        feed(SUB_S_GAME_END, m);
    }
    void echo(uint8_t area, int64_t amount, uint16_t chair, uint8_t marker = 0) {
        CMD_S_PlaceJetton b;
        b.jettonArea = area;
        b.marker = marker;
        b.chairId = chair;
        b.jettonScore = amount;
        feed(SUB_S_PLACE_JETTON, b);
    }
    // More kept records, with these winning areas, oldest first; -1 marks none.
    void records(const std::vector<int>& areas) {
        feedBytes(SUB_S_SEND_RECORD, recordsBody(areas));
    }
    void seconds(float s) { world.session.advance(s); }
    void frames(int n = 1) { world.session.step(n); }

    std::vector<std::string> effects() {
        std::vector<std::string> out;
        for (const auto& c : world.backend().headlessAudio().callsOf("playEffect")) {
            out.push_back(c.path);
        }
        return out;
    }
    static std::string pictureOf(eng::Node* node) {
        auto* s = dynamic_cast<eng::Sprite*>(node);
        return s && s->getTexture() ? s->getTexture()->getPath() : "";
    }
    static std::string textOf(eng::Node* node) {
        auto* l = dynamic_cast<eng::Label*>(node);
        return l ? l->getString() : "";
    }
    static int litCards(const FenralloRing& ring) {
        int lit = 0;
        for (int k = 0; k < FenralloRing::kPositions; ++k) {
            lit += ring.litCard(k)->isVisible() ? 1 : 0;
        }
        return lit;
    }
    static eng::MenuItem* menuItem(eng::Node* scene, int menuTag, int itemTag) {
        eng::Node* menu = scene->getChildByTag(menuTag);
        return menu ? dynamic_cast<eng::MenuItem*>(menu->getChildByTag(itemTag)) : nullptr;
    }
};

TEST_F(BirdsGame, EntersBetsSeesTheRoundAndLeavesWithNothingReachingTheSceneAfter) {
    FenralloScene* scene = enter();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(SingleClass::singleClass()->currentGame, 3);
    EXPECT_EQ(scene->getChildByTag(FenralloScene::kTagSplash), nullptr);
    EXPECT_TRUE(scene->backKeyListening());
    EXPECT_TRUE(world.backend().drewPictureAt("FenralloPage/Bg.png", {200, 120}));
    EXPECT_TRUE(world.backend().drewPictureAt("FenralloPage/CARD1.png", {200, 215}));
    EXPECT_TRUE(world.backend().drewPictureAt("FenralloPage/CARD1.png", {103, 127}));
    // The round clock shows the free phase; the chip bar is two groups of three.
    EXPECT_EQ(pictureOf(scene->getChildByTag(FenralloScene::kTagClock)),
              "FenralloPage/Room_Clock1_02.png");
    EXPECT_EQ(FenralloScene::chipPosition(2), eng::Vec2(355, 152));
    EXPECT_EQ(FenralloScene::chipPosition(3), eng::Vec2(355, 87));

    // Betting: the phase picture stands in the centre for a second.
    ASSERT_TRUE(advanceRoom(std::chrono::seconds(kFree), [scene] {
        return scene->countdown()->getState() == Countdown::kPhaseBetting;
    }));
    eng::Node* copy = scene->getChildByTag(FenralloScene::kTagPhaseCopy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(pictureOf(copy), "FenralloPage/betTime.png");
    EXPECT_EQ(copy->getPosition(), eng::Vec2(200, 120));
    EXPECT_EQ(pictureOf(scene->getChildByTag(FenralloScene::kTagClock)),
              "FenralloPage/Room_Clock1_04.png");
    // A second phase message replaces the copy: one at a time, a second each.
    seconds(0.5f);
    CMD_S_GameStart again;
    again.bankerChair = SYSTEM_BANKER_CHAIR;
    again.userMaxScore = 1000000;  // the room's bet limit
    again.timeLeave = kBet;
    feed(SUB_S_GAME_START, again);
    frames();
    int copies = 0;
    for (eng::Node* child : scene->getChildren()) {
        copies += child->getTag() == FenralloScene::kTagPhaseCopy ? 1 : 0;
    }
    EXPECT_EQ(copies, 1);
    seconds(0.7f);
    EXPECT_NE(scene->getChildByTag(FenralloScene::kTagPhaseCopy), nullptr);
    seconds(0.4f);
    EXPECT_EQ(scene->getChildByTag(FenralloScene::kTagPhaseCopy), nullptr);

    // The 1,000 chip on the black tortoise (tag 1, the top area).
    const int64_t gold = room()->GetPlayerScore();
    scene->chips().menuCoinCallback(0);
    eng::Node* tortoise = scene->getChildByTag(1);
    world.backend().tap({200, 170});
    ASSERT_TRUE(waitFor([tortoise] { return tortoise->getChildByTag(FenralloScene::kTagOwnBet); }));
    EXPECT_EQ(textOf(tortoise->getChildByTag(FenralloScene::kTagOwnBet)), "1000");
    EXPECT_EQ(textOf(tortoise->getChildByTag(FenralloScene::kTagAreaTotal)), "1000");
    EXPECT_EQ(textOf(scene->getChildByTag(FenralloScene::kTagOwnBets)), "1000");
    EXPECT_EQ(textOf(scene->getChildByTag(FenralloScene::kTagGold)),
              betting::getStringByInt(gold - 1000));

    // The round ends: the light runs on the ring.
    ASSERT_TRUE(advanceRoom(std::chrono::seconds(kBet), [scene] {
        return scene->countdown()->getState() == Countdown::kPhaseResult;
    }));
    ASSERT_TRUE(waitFor([scene] { return scene->light().running(); }));
    EXPECT_TRUE(FenralloRing::contains(room()->getWinNo()));

    // The back key closes the sound settings first; the record panel keeps no
    // hold on it: with the panel open it starts the exit.
    scene->voiceButtonTo();
    ASSERT_NE(scene->getChildByTag(FenralloScene::kTagVoice), nullptr);
    world.backend().pressBack();
    frames();
    EXPECT_EQ(scene->getChildByTag(FenralloScene::kTagVoice), nullptr);
    EXPECT_EQ(scene->getChildByTag(FenralloScene::kTagExitOverlay), nullptr);
    scene->recordButtonTo();
    ASSERT_NE(scene->getChildByTag(FenralloScene::kTagRecord), nullptr);
    EXPECT_FALSE(
        menuItem(scene, FenralloScene::kTagMenu, FenralloScene::kTagRecordButton)->isEnabled());
    // Held from here: the server's answer may end the scene in the next frame.
    const eng::RefPtr<FenralloScene> kept(scene);
    world.backend().pressBack();
    frames();
    EXPECT_NE(scene->getChildByTag(FenralloScene::kTagExitOverlay), nullptr);
    EXPECT_FALSE(scene->backKeyListening());

    ASSERT_TRUE(waitFor([] { return runningLayer<ModeScene>() != nullptr; }));
    EXPECT_EQ(SingleClass::singleClass()->currentGame, 0);
    // A message that comes after the scene has gone reaches nothing.
    eng::Node* dragon = kept->getChildByTag(2);
    const size_t before = dragon->getChildrenCount();
    echo(2, 1000, 90);
    frames(3);
    EXPECT_EQ(dragon->getChildrenCount(), before);
}

TEST_F(BirdsGame, TheLightMakesItsLapsAndStopsOnTheWinnerWithItsBeast) {
    FenralloScene* scene = enter();
    ASSERT_NE(scene, nullptr);
    struct Case {
        uint8_t seconds;
        uint8_t winIndex;
        int position;
        int steps;
        const char* figure;
    };
    // 8 laps and 6 more from 0 at 20 s; at 13 s from 7 at full speed, so
    // 76 steps end on 2; at 9 s from 0 straight to the winner.
    const Case cases[] = {
        {20, 2, 5, 134, "FenralloPage/tortoise.png"},
        {13, 6, 2, 76, "FenralloPage/tiger.png"},
        {9, 1, 0, 1, "FenralloPage/Gembu.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + " s left");
        // Each round from a free phase, which arms the light again.
        feed(SUB_S_GAME_FREE, CMD_S_GameFree{3});
        frames(2);
        world.backend().headlessAudio().clear();
        roundEnd(c.seconds, c.winIndex);
        // The beast comes when the light stops; each step clicks once.
        ASSERT_TRUE(framesUntil(
            [scene] { return scene->getChildByTag(FenralloScene::kTagFigure) != nullptr; }));
        EXPECT_FALSE(scene->light().running());
        const auto sounds = effects();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Sound/IDC_SND.WAV"), c.steps);
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Sound/GAME_START.wav"),
                  c.seconds == 20 ? 1 : 0);
        EXPECT_EQ(scene->light().lastLit(), c.position);
        EXPECT_TRUE(scene->ring().star(c.position)->isVisible());
        EXPECT_FALSE(scene->ring().card(c.position)->isVisible());
        EXPECT_EQ(litCards(scene->ring()), 1);
        eng::Node* figure = scene->getChildByTag(FenralloScene::kTagFigure);
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(pictureOf(figure), c.figure);
        EXPECT_EQ(scene->getChildByTag(FenralloScene::kTagHalo) != nullptr, c.position % 4 == 0);
        // The beast stands 4 s, then the board 4.2 s.
        seconds(FenralloScene::kFigureSeconds + 0.1f);
        EXPECT_EQ(scene->getChildByTag(FenralloScene::kTagFigure), nullptr);
        ASSERT_NE(scene->getChildByTag(FenralloScene::kTagBoard), nullptr);
        seconds(FenralloScene::kBoardSeconds);
        EXPECT_EQ(scene->getChildByTag(FenralloScene::kTagBoard), nullptr);
    }
    // A free phase while the stop still blinks puts the ring back to rest
    // and keeps it there.
    feed(SUB_S_GAME_FREE, CMD_S_GameFree{3});
    frames(2);
    roundEnd(9, 3);
    ASSERT_TRUE(framesUntil(
        [scene] { return !scene->light().running() && scene->light().lastLit() == 4; }));
    seconds(1);
    feed(SUB_S_GAME_FREE, CMD_S_GameFree{3});
    frames(2);
    EXPECT_EQ(litCards(scene->ring()), 0);
    seconds(6);
    EXPECT_EQ(litCards(scene->ring()), 0);
    EXPECT_FALSE(scene->ring().star(4)->isVisible());
}

TEST_F(BirdsGame, LateJoinsShowTheWinnerAtOnceAndPositionsOffTheRingAreNeverUsed) {
    FenralloScene* scene = enter();
    ASSERT_NE(scene, nullptr);
    // No round has ended yet: the room's position is "none yet" (255).
    ASSERT_EQ(room()->getWinNo(), 255);
    scene->initializeFenralloRun();
    for (int off : {-1, 16, 255}) {
        scene->createMyAnimation(off);
    }
    frames();
    EXPECT_EQ(litCards(scene->ring()), 0);
    EXPECT_EQ(scene->getChildByTag(FenralloScene::kTagFigure), nullptr);
    EXPECT_FALSE(scene->light().running());
    EXPECT_EQ(fenrallo::figureAt(16).picture, nullptr);
    EXPECT_EQ(fenrallo::areaAtPosition(-1), -1);

    // 6 s left: the winner and its beast at once (position 12, the vermilion
    // bird, with the halo); 3 s left: only the lit winner (position 7).
    roundEnd(6, 7);
    frames(2);
    EXPECT_FALSE(scene->light().running());
    EXPECT_EQ(scene->shownWinPos(), 12);
    EXPECT_TRUE(scene->ring().litCard(12)->isVisible());
    EXPECT_EQ(pictureOf(scene->getChildByTag(FenralloScene::kTagFigure)),
              "FenralloPage/rosefinch.png");
    EXPECT_NE(scene->getChildByTag(FenralloScene::kTagHalo), nullptr);

    feed(SUB_S_GAME_FREE, CMD_S_GameFree{3});
    frames(2);
    EXPECT_EQ(litCards(scene->ring()), 0);
    EXPECT_EQ(scene->getChildByTag(FenralloScene::kTagHalo), nullptr);
    roundEnd(3, 14);
    frames(2);
    EXPECT_TRUE(scene->ring().litCard(7)->isVisible());
    EXPECT_TRUE(scene->ring().star(7)->isVisible());
    EXPECT_EQ(scene->getChildByTag(FenralloScene::kTagFigure), nullptr);
}

TEST_F(BirdsGame, AnAreaIsRebuiltWithTheFewestOfTheSixChips) {
    FenralloScene* scene = enter();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(advanceRoom(std::chrono::seconds(kFree), [scene] {
        return scene->countdown()->getState() == Countdown::kPhaseBetting;
    }));
    // Another player's bets on the white tiger (area 3): 6,731,000 in all;
    // 999 on the vermilion bird (area 4) matches no chip.
    for (int64_t amount : {5000000, 1000000, 500000, 100000, 100000, 10000, 10000, 10000, 1000}) {
        echo(3, amount, 90);
    }
    echo(4, 999, 90);
    frames(2);
    auto chipsOn = [&](int area) {
        std::map<std::string, int> counts;
        eng::Node* node = scene->getChildByTag(area);
        const eng::Size s = node->getContentSize();
        for (eng::Node* child : node->getChildren()) {
            const std::string picture = pictureOf(child);
            if (picture.rfind("mirovel/coin", 0) != 0) {
                continue;
            }
            ++counts[picture];
            const eng::Vec2 p = child->getPosition();
            EXPECT_TRUE(p.x >= 0 && p.x <= s.width && p.y >= 0 && p.y <= s.height) << picture;
            EXPECT_FLOAT_EQ(child->getScale(), 0.7f);
        }
        return counts;
    };
    const std::map<std::string, int> pile = {{"mirovel/coin7.png", 1}, {"mirovel/coin6.png", 1},
                                             {"mirovel/coin5.png", 1}, {"mirovel/coin4.png", 2},
                                             {"mirovel/coin3.png", 3}, {"mirovel/coin2.png", 1}};
    EXPECT_EQ(chipsOn(3), pile);
    EXPECT_EQ(textOf(scene->getChildByTag(3)->getChildByTag(FenralloScene::kTagAreaTotal)),
              "673,1000");
    EXPECT_TRUE(chipsOn(4).empty());

    // A scene message rebuilds every area from the room's totals.
    scene->onEnterGame();
    EXPECT_EQ(chipsOn(3), pile);
    auto* total = dynamic_cast<eng::Label*>(
        scene->getChildByTag(3)->getChildByTag(FenralloScene::kTagAreaTotal));
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->getString(), "673,1000");
    EXPECT_EQ(total->getColor(), (eng::Color3B{128, 251, 9}));
    EXPECT_TRUE(chipsOn(4).empty());
}

TEST_F(BirdsGame, RecordPanelShowsNineRowsOnceMoreThanTenAreKept) {
    FenralloScene* scene = enter();
    ASSERT_NE(scene, nullptr);
    struct Case {
        std::vector<int> added;  // to the records kept so far
        int phase;
        std::vector<float> columns;  // x of each marker, oldest row first
        std::vector<float> rows{};   // its row; empty: rows 0 to 8
    };
    const Case cases[] = {
        // Ten kept: none shown.
        {{0, 1, 2, 3, 4, 5, 6, 7, 0, 1}, 3, {}},
        // Eleven: the last nine, areas 2..7, 0, 1, 2.
        {{2}, 3, {54, 76, 98, 32, 54, 76, 98, 32, 54}},
        // In the result phase the newest waits: areas 1..7, 0, 1.
        {{}, 2, {32, 54, 76, 98, 32, 54, 76, 98, 32}},
        // A run of one column is a vertical line: areas 1 and 5 share it.
        {{5, 5, 5, 1, 1, 1, 5, 5, 5}, 3, std::vector<float>(9, 32)},
        // A record that names no area leaves its row empty and the line joins
        // the rows on either side.
        {{4, -1, 0}, 3, {32, 32, 32, 32, 32, 32, 98, 98}, {0, 1, 2, 3, 4, 5, 6, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.added.size()) + " more, phase " + std::to_string(c.phase));
        if (!c.added.empty()) {
            records(c.added);
        }
        frames();
        SingleClass::singleClass()->roundPhase = c.phase;
        scene->recordButtonTo();
        auto* record =
            dynamic_cast<FenralloRecord*>(scene->getChildByTag(FenralloScene::kTagRecord));
        ASSERT_NE(record, nullptr);
        std::vector<float> columns;
        int segments = 0;
        std::vector<float> rows;
        for (eng::Node* child : record->panel()->getChildren()) {
            if (dynamic_cast<eng::DrawNode*>(child) != nullptr) {
                ++segments;
            } else if (pictureOf(child).find("tar") != std::string::npos) {
                columns.push_back(child->getPositionX());
                rows.push_back((child->getPositionY() - 11) / FenralloRecord::kRowHeight);
            }
        }
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(segments, c.columns.empty() ? 0 : static_cast<int>(c.columns.size()) - 1);
        const std::vector<float> nine = {0, 1, 2, 3, 4, 5, 6, 7, 8};
        if (!c.columns.empty()) {
            EXPECT_EQ(rows, c.rows.empty() ? nine : c.rows);
        }
        // It slides in from the right edge and out again.
        seconds(FenralloRecord::kSlide + 0.1f);
        EXPECT_EQ(record->panel()->getPosition(), eng::Vec2(345, 120));
        record->backButtonTo();
        seconds(FenralloRecord::kSlide + 0.1f);
        EXPECT_EQ(scene->getChildByTag(FenralloScene::kTagRecord), nullptr);
        EXPECT_TRUE(
            menuItem(scene, FenralloScene::kTagMenu, FenralloScene::kTagRecordButton)->isEnabled());
    }
}

TEST_F(BirdsGame, ApplicantListShowsSixRowsThePlayersPlaceAndClosesByItsBackTab) {
    FenralloScene* scene = enter();
    ASSERT_NE(scene, nullptr);
    const uint16_t me = room()->GetPlayerChairId();
    for (uint16_t i = 0; i < 8; ++i) {
        CMD_S_ApplyBanker a;
        a.chairId = i == 7 ? me : static_cast<uint16_t>(40 + i);
        a.faceId = static_cast<uint16_t>(118 + i);
        const std::string nick = "applicant" + std::to_string(i);
        UTF8toUTF16(nick.c_str(), static_cast<int>(nick.size()), a.nickName.data,
                    static_cast<int>(a.nickName.kUnits));
        feed(SUB_S_APPLY_BANKER, a);
    }
    frames();
    scene->bankerListButtonTo();
    auto* list = dynamic_cast<BankerListe*>(scene->getChildByTag(FenralloScene::kTagBankerList));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(scene->bankerListShown());
    EXPECT_FALSE(
        menuItem(scene, FenralloScene::kTagMenu, FenralloScene::kTagListButton)->isEnabled());
    EXPECT_FALSE(list->backButton()->isEnabled());
    seconds(BankerListe::kSlide + 0.1f);
    EXPECT_EQ(list->getPositionX(), BankerListe::kShownDx);
    EXPECT_TRUE(list->backButton()->isEnabled());

    eng::Node* panel = list->panel();
    std::vector<std::string> faces;
    std::string place;
    for (eng::Node* child : panel->getChildren()) {
        if (child->getTag() == BankerListe::kTagAvatar) {
            faces.push_back(pictureOf(child));
        } else if (auto* l = dynamic_cast<eng::Label*>(child);
                   l != nullptr && l->getColor() == eng::Color3B{0, 255, 0}) {
            place = l->getString();
        }
    }
    EXPECT_EQ(faces.size(), 6u);
    EXPECT_EQ(faces[1], "manAvatar/man (119).png");
    EXPECT_EQ(faces[2], "womanAvatar/woman (120).png");
    EXPECT_EQ(place, "8");
    EXPECT_EQ(textOf(panel->getChildByTag(BankerListe::kTagQueueText)),
              shell::loginText("Ranker_1") + "     " + shell::loginText("Ranker_2"));

    // The tab beyond the panel's edge is a button of its own size.
    const eng::Rect tab = list->backButton()->getBoundingBoxInWorld();
    ASSERT_GT(tab.size.width, 20);
    ASSERT_GT(tab.size.height, 40);
    world.backend().tap({tab.origin.x + tab.size.width / 2, tab.origin.y + tab.size.height / 2});
    frames();
    EXPECT_FALSE(scene->bankerListShown());
    seconds(BankerListe::kSlide + 0.1f);
    EXPECT_EQ(scene->getChildByTag(FenralloScene::kTagBankerList), nullptr);
    EXPECT_TRUE(
        menuItem(scene, FenralloScene::kTagMenu, FenralloScene::kTagListButton)->isEnabled());
}

}  // namespace
}  // namespace bettingtest
