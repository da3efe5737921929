// The player's panel of the car and animal games and the lobby hall's bar place their labels
// from the sizes of the pictures beside them: the game id must clear the "ID" badge and the
// "Bet:" caption, the nickname the badge; and the own-stake badges of two areas side by side
// must not cover each other. A picture drawn at another size shows here.
#include <string>
#include <vector>

#include "Betting/WheelScene.h"
#include "SceneFixture.h"
#include "Tazorin/TazorinScene.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

namespace bettingtest {
namespace {

void collect(eng::Node* node, std::vector<eng::Node*>& out) {
    for (eng::Node* child : node->getChildren()) {
        out.push_back(child);
        collect(child, out);
    }
}

// The first label showing `text` under `root`.
eng::Node* labelShowing(eng::Node* root, const std::string& text) {
    std::vector<eng::Node*> all;
    collect(root, all);
    for (eng::Node* n : all) {
        if (auto* l = dynamic_cast<eng::Label*>(n); l != nullptr && l->getString() == text) {
            return l;
        }
    }
    return nullptr;
}

eng::Node* pictureOf(eng::Node* root, const std::string& path) {
    std::vector<eng::Node*> all;
    collect(root, all);
    for (eng::Node* n : all) {
        if (auto* s = dynamic_cast<eng::Sprite*>(n);
            s != nullptr && s->getTexture() != nullptr && s->getTexture()->getPath() == path) {
            return s;
        }
    }
    return nullptr;
}

bool overlap(const eng::Rect& a, const eng::Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

std::string boxText(const eng::Rect& r) {
    return "(" + std::to_string(r.minX()) + ", " + std::to_string(r.minY()) + ") to (" +
           std::to_string(r.maxX()) + ", " + std::to_string(r.maxY()) + ")";
}

// Each named node is there, and no two of them overlap on the screen.
void expectApart(const std::vector<std::pair<std::string, eng::Node*>>& nodes) {
    for (const auto& [name, node] : nodes) {
        ASSERT_NE(node, nullptr) << name << " is not shown";
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        for (size_t j = i + 1; j < nodes.size(); ++j) {
            const eng::Rect a = nodes[i].second->getBoundingBoxInWorld();
            const eng::Rect b = nodes[j].second->getBoundingBoxInWorld();
            EXPECT_FALSE(overlap(a, b)) << nodes[i].first << " " << boxText(a) << " runs into "
                                        << nodes[j].first << " " << boxText(b);
        }
    }
}

class PlayerPanel : public SceneFixture, public ::testing::WithParamInterface<uint16_t> {
public:
    PlayerPanel() { kind = GetParam(); }
};

TEST_P(PlayerPanel, GameIdClearsTheIdBadgeAndTheBetCaption) {
    signIn();
    eng::Node* scene = kind == 108 ? static_cast<eng::Node*>(enterCarGame())
                                   : enterGame<TazorinScene>(&ModeScene::tigerButtonTo);
    ASSERT_NE(scene, nullptr);
    const std::string gameId = std::to_string(LobbyEngine::getInstance()->getGameId());
    ASSERT_GE(gameId.size(), 5u);  // the local server's ids, as long as a real one
    expectApart({{"the game id", labelShowing(scene, gameId)},
                 {"the ID badge", pictureOf(scene, "modePage/IDImage.png")},
                 {"the Bet: caption", labelShowing(scene, "Bet:")}});
    const int nickTag = kind == 108 ? 811 : TazorinScene::kTagNick;
    expectApart({{"the nickname", scene->getChildByTag(nickTag)},
                 {"the ID badge", pictureOf(scene, "modePage/IDImage.png")}});
}

// The own-stake badge lies across an area's middle and is wider than the animal game's areas:
// two neighbours staked on must still show both stakes.
TEST_P(PlayerPanel, OwnStakesOfNeighbouringAreasStayApart) {
    signIn();
    betting::WheelScene* scene = kind == 108 ? static_cast<betting::WheelScene*>(enterCarGame())
                                             : enterGame<TazorinScene>(&ModeScene::tigerButtonTo);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(advanceRoom(std::chrono::seconds(kFree), [scene] {
        return scene->countdown()->getState() == Countdown::kPhaseBetting;
    }));
    world.session.step();
    scene->chips().menuCoinCallback(0);
    const int badgeTag = kind == 108 ? 114 : 333;
    const int ownTag = kind == 108 ? 113 : 335;
    std::vector<std::pair<std::string, eng::Node*>> shown;
    for (int area : {1, 2}) {
        eng::Node* a = scene->getChildByTag(area);
        ASSERT_NE(a, nullptr);
        world.backend().tap(a->getPosition());
        ASSERT_TRUE(waitFor([a, ownTag] { return a->getChildByTag(ownTag) != nullptr; }));
        shown.emplace_back("the badge of area " + std::to_string(area), a->getChildByTag(badgeTag));
    }
    expectApart(shown);
}

INSTANTIATE_TEST_SUITE_P(CarAndAnimalGames, PlayerPanel, ::testing::Values(108, 109));

TEST_F(SceneFixture, HallBarsGameIdClearsTheIdBadge) {
    signIn();
    // The loading scene stores the signed-in id; the bar shows the stored one.
    const int gameId = static_cast<int>(LobbyEngine::getInstance()->getGameId());
    eng::SettingsStore::instance().setInt("gameId", gameId);
    world.run(ModeScene::createScene());
    ModeScene* hall = runningLayer<ModeScene>();
    ASSERT_NE(hall, nullptr);
    eng::Node* bar = hall->getChildByTag(1);
    ASSERT_NE(bar, nullptr);
    expectApart({{"the game id", labelShowing(bar, std::to_string(gameId))},
                 {"the ID badge", pictureOf(bar, "modePage/IDImage.png")}});
}

}  // namespace
}  // namespace bettingtest
