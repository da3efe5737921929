// The three game scenes on one table of what sets them apart, each against a
// scripted game server on loopback: the kind they log on with, the tags the
// back key and the tests find their dialogs by, the back-key chain, the
// own-bet debug line, and where and in which colour an area's total is shown
// after an echo, a queued chip, the flush and a rebuild.
#include <algorithm>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Betting/ChipBoard.h"
#include "Betting/WheelScene.h"
#include "Fenrallo/FenralloScene.h"
#include "Mirovel/MirovelScene.h"
#include "Mirovel/Recorded.h"
#include "PeerSceneFixture.h"
#include "Protocol/RecordCodec.h"
#include "Tazorin/TazorinScene.h"
#include "engine/Log.h"
#include "engine/Sprite.h"

namespace bettingtest {
namespace {

struct TotalLook {
    float y;
    eng::Color3B color;
};

struct SceneCase {
    const char* name;
    eng::Scene* (*create)();
    int game;
    uint16_t kind;
    int splashTag, failureTag, exitTag, recordTag, voiceTag;
    int areaTotalTag;
    bool backKeyClosesRecord;  // else the record panel stays and the exit starts
    const char* ownBetLine;
    TotalLook echo, queued, rebuilt;
    const char* recordIcon;  // of a round won by area index 4 in the record strip
};

void PrintTo(const SceneCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr eng::Color3B kGreen{114, 255, 0};
constexpr const char* kSec = "-----------------------jetton sec----------------------------------";
constexpr const char* kSucceed =
    "-----------------------jetton succeed----------------------------------";

const SceneCase kScenes[] = {
    {.name = "car",
     .create = MirovelScene::createScene,
     .game = 1,
     .kind = 108,
     .splashTag = 769,
     .failureTag = 812,
     .exitTag = 119,
     .recordTag = 810,
     .voiceTag = 814,
     .areaTotalTag = 115,
     .backKeyClosesRecord = true,
     .ownBetLine = kSec,
     .echo = {5, kGreen},
     .queued = {5, kGreen},
     .rebuilt = {5, kGreen},
     .recordIcon = "Recorded/4.png"},
    {.name = "animal",
     .create = TazorinScene::createScene,
     .game = 2,
     .kind = 109,
     .splashTag = 346,
     .failureTag = 349,
     .exitTag = 341,
     .recordTag = 347,
     .voiceTag = 351,
     .areaTotalTag = 336,
     .backKeyClosesRecord = true,
     .ownBetLine = kSucceed,
     .echo = {5, kGreen},
     .queued = {5, kGreen},
     .rebuilt = {5, kGreen},
     .recordIcon = "Recorded/pic4.png"},
    {.name = "birds",
     .create = FenralloScene::createScene,
     .game = 3,
     .kind = 110,
     .splashTag = 446,
     .failureTag = 450,
     .exitTag = 441,
     .recordTag = 448,
     .voiceTag = 809,
     .areaTotalTag = 436,
     .backKeyClosesRecord = false,
     .ownBetLine = kSucceed,
     .echo = {5, kGreen},
     .queued = {8, kGreen},
     .rebuilt = {8, {128, 251, 9}},
     .recordIcon = nullptr},
};

class SceneConfig : public PeerRoomFixture, public ::testing::WithParamInterface<SceneCase> {
protected:
    void SetUp() override {
        PeerRoomFixture::SetUp();
        eng::setLogSink([this](eng::LogLevel, const std::string& tag, const std::string& text) {
            std::lock_guard<std::mutex> lock(logMutex_);
            if (tag == "debug") {
                debugLines_.push_back(text);
            }
        });
    }
    void TearDown() override {
        eng::setLogSink({});
        PeerRoomFixture::TearDown();
    }

    std::vector<std::string> debugLines() {
        std::lock_guard<std::mutex> lock(logMutex_);
        return debugLines_;
    }
    // A betting-phase scene message with these area totals.
    void bettingScene(uint8_t seconds, int64_t onArea2) {
        gameStatus(100);
        CMD_S_StatusPlay s;
        s.gameStatus = 100;
        s.timeLeave = seconds;
        s.bankerChair = SYSTEM_BANKER_CHAIR;
        s.sysBanker = 1;
        s.allJettonScore[2] = onArea2;
        feed(MDM_GF_FRAME, SUB_GF_GAME_SCENE, s);
    }
    void echo(int64_t amount, uint16_t chair, uint8_t marker = 0) {
        feed(MDM_GF_GAME, SUB_S_PLACE_JETTON, CMD_S_PlaceJetton{2, marker, chair, amount});
    }

    std::mutex logMutex_;
    std::vector<std::string> debugLines_;
};

TEST_P(SceneConfig, LogonTagsBackKeyDebugLineAndAreaTotals) {
    const SceneCase& c = GetParam();
    world.run(c.create());
    auto* scene = runningLayer<betting::WheelScene>();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(SingleClass::singleClass()->currentGame, c.game);
    EXPECT_NE(scene->getChildByTag(c.splashTag), nullptr);

    // The logon names the game's kind.
    std::optional<kovitest::PeerPacket> logon;
    while ((logon = peer.recvPacket()) && logon->mainCmd != MDM_GR_LOGON) {
    }
    ASSERT_TRUE(logon.has_value());
    const auto request = rec::decode<CMD_GR_LogonMobile>(logon->body.data(), logon->body.size());
    EXPECT_EQ(request.gameKind, c.kind);

    seat();
    bettingScene(15, 0);
    frame();
    ASSERT_TRUE(scene->gameStarted());
    EXPECT_EQ(scene->getChildByTag(c.splashTag), nullptr);

    eng::Node* area = scene->getChildByTag(2);
    ASSERT_NE(area, nullptr);
    auto total = [&]() -> eng::Label* {
        return dynamic_cast<eng::Label*>(area->getChildByTag(c.areaTotalTag));
    };
    auto expectTotal = [&](const char* text, const TotalLook& look, const char* what) {
        SCOPED_TRACE(what);
        eng::Label* l = total();
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->getString(), text);
        EXPECT_EQ(l->getPosition(), eng::Vec2(area->getContentSize().width / 2, look.y));
        EXPECT_EQ(l->getColor(), look.color);
    };

    // The player's own echo and its debug line.
    echo(1000, kChair);
    frame();
    expectTotal("1000", c.echo, "echo");
    const auto lines = debugLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.ownBetLine), lines.end());

    // A rebuild from the room's totals, then an echo over it.
    bettingScene(14, 2000);
    frame();
    expectTotal("2000", c.rebuilt, "rebuild");
    echo(1000, 7);
    frame();
    expectTotal("3000", c.echo, "echo after the rebuild");

    // A delayed echo lands a few frames later; the last one is flushed with
    // the room's total.
    echo(10000, 7, betting::kDelayedEchoMarker);
    frame(8);
    expectTotal("1,3000", c.queued, "queued");
    echo(1000, 7, betting::kDelayedEchoMarker);
    scene->countdown()->seconds = 0;
    frame(8);
    expectTotal("1,4000", c.queued, "flushed");

    // The back-key chain with the record panel and the sound dialog open.
    feedBytes(MDM_GF_GAME, SUB_S_SEND_RECORD, recordsBody({4}));
    frame();
    scene->recordButtonTo();
    if (auto* record = dynamic_cast<Recorded*>(scene->getChildByTag(c.recordTag))) {
        ASSERT_NE(c.recordIcon, nullptr);
        eng::TableViewCell* column = record->strip()->cellAtIndex(0);
        ASSERT_NE(column, nullptr);
        eng::Node* upper = column->getChildByTag(Recorded::kTagUpperBox);
        ASSERT_EQ(upper->getChildrenCount(), 1u);
        auto* icon = dynamic_cast<eng::Sprite*>(upper->getChildren().front());
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getTexture()->getPath(), c.recordIcon);
    } else {
        EXPECT_EQ(c.recordIcon, nullptr);
    }
    scene->voiceButtonTo();
    ASSERT_NE(scene->getChildByTag(c.recordTag), nullptr);
    ASSERT_NE(scene->getChildByTag(c.voiceTag), nullptr);
    world.backend().pressBack();
    frame();
    if (c.backKeyClosesRecord) {
        EXPECT_EQ(scene->getChildByTag(c.recordTag), nullptr);
        EXPECT_NE(scene->getChildByTag(c.voiceTag), nullptr);
        world.backend().pressBack();
        frame();
    } else {
        EXPECT_NE(scene->getChildByTag(c.recordTag), nullptr);
    }
    EXPECT_EQ(scene->getChildByTag(c.voiceTag), nullptr);
    EXPECT_EQ(scene->getChildByTag(c.exitTag), nullptr);
    world.backend().pressBack();
    frame();
    EXPECT_NE(scene->getChildByTag(c.exitTag), nullptr);
    EXPECT_FALSE(scene->backKeyListening());

    // A failure shows its one dialog under the game's tag.
    scene->connectFail("gone");
    EXPECT_EQ(dialogTextOf(scene), "gone");
    EXPECT_EQ(childrenWithTag(scene, c.failureTag), 1u);
}

INSTANTIATE_TEST_SUITE_P(Games, SceneConfig, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bettingtest
