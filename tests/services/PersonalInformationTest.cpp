// The personal-information screen against the local lobby server: the level
// titles and short gold texts, the nickname change that sends the details
// back whole, a details query that fails, the back key's order and the
// dialogs' place above the avatar.
#include <gtest/gtest.h>

#include "ModeScene.h"
#include "Services/ServiceLayers.h"
#include "Services/SetPersonInformation.h"
#include "ServicesFixture.h"
#include "SetGameVoice.h"
#include "engine/MenuItem.h"

namespace {

using servicetest::runningScreen;
using servicetest::strings;

TEST(PersonalInformationText, LevelTitlesFollowTheLadderWithBothBoundsInclusive) {
    const std::vector<std::pair<uint32_t, int>> cases = {
        {0, 1},       {59, 1},      {60, 2},       {159, 2},         {160, 3},
        {10799, 11},  {10800, 12},  {15999, 12},   {16000, 13},      {399999, 18},
        {400000, 19}, {999999, 19}, {1000000, 20}, {4294967295u, 20}};
    for (const auto& [experience, level] : cases) {
        EXPECT_EQ(services::levelKey(experience), "LevelItem" + std::to_string(level))
            << experience;
    }
}

TEST(PersonalInformationText, ShortGoldTextCutsToFourLeadingDigitsWithTheUnit) {
    testsupport::ScreenWorld world;
    const std::string wan = strings("tenThousand");
    const std::string yi = strings("hundredMillion");
    const std::string wanyi = strings("billion");
    const std::vector<std::pair<long long, std::string>> cases = {
        {0, "0"},
        {9999, "9999"},
        {-9999, "-9999"},
        {12345, "1.234" + wan},
        {123456, "12.34" + wan},
        {12345678, "1234" + wan},
        {123456789, "1.234" + yi},
        {1234567890123, "1.234" + wanyi},
        {1234567890123456, "1234" + wanyi},
        // More digits than four before the unit are all shown, never cut into a smaller number.
        {INT64_MAX, "9223372" + wanyi},
        {INT64_MIN, "-9223372" + wanyi},
    };
    for (const auto& [gold, text] : cases) {
        EXPECT_EQ(SetPersonInformation::getStringByInt(gold), text) << gold;
    }
}

class PersonalInformationTest : public servicetest::ServicesFixture {
protected:
    SetPersonInformation* open() {
        world.run(SetPersonInformation::createScene());
        return runningScreen<SetPersonInformation>();
    }
    bool inputOn() { return eng::Director::getInstance()->getEventDispatcher().isEnabled(); }
};

TEST_F(PersonalInformationTest, NicknameChangeSendsBackEveryDetailThatArrived) {
    const auto visitor = accounts.findOrCreateVisitor(AndroidClass().getMachineID(), "phone",
                                                      defaultVisitorPasswordDigest().toUtf8());
    accounts.update(visitor.userId, [](kovi::server::Account& a) {
        a.experience = 160;
        a.details[DTP_REAL_NAME] = "Ada Lovelace";
        a.details[DTP_ADDRESS] = "12 Engine Street";
        a.details[DTP_QQ] = "123456";
        a.details[DTP_TEXT2] = "a long signature";
        return true;
    });
    signInVisitor();
    SetPersonInformation* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(backend().drewText(strings("LevelItem3")));
    EXPECT_TRUE(backend().drewText(strings("visitor")));

    screen->editBoxTextChanged(screen->nicknameBox(), "NewNick");
    screen->personInformationSaveCallBack();
    ASSERT_TRUE(
        stepUntil([&] { return screen->getChildByTag(SetPersonInformation::kTagConfirm); }));
    EXPECT_TRUE(screen->detailsArrived());
    EXPECT_EQ(screen->getChildByTag(SetPersonInformation::kTagProtect), nullptr);
    ASSERT_TRUE(transportFree());
    screen->nickNamePrompConfirmMenuCallBack();
    EXPECT_FALSE(inputOn());
    ASSERT_TRUE(stepUntil([&] { return screen->getChildByTag(SetPersonInformation::kTagPrompt); }));
    EXPECT_TRUE(inputOn());
    EXPECT_TRUE(backend().drewText("The details are saved."));

    const auto a = account();
    EXPECT_EQ(a.nickName, "NewNick");
    EXPECT_EQ(a.details[DTP_REAL_NAME], "Ada Lovelace");
    EXPECT_EQ(a.details[DTP_ADDRESS], "12 Engine Street");
    EXPECT_EQ(a.details[DTP_QQ], "123456");
    EXPECT_EQ(a.details[DTP_TEXT2], "a long signature");
    EXPECT_EQ(store().getString("visitorNickName"), "NewNick");
    EXPECT_EQ(store().getInt("amendVistorNickName"), 1);
    Name16 nick;
    LobbyEngine::getInstance()->getNickName(nick.data);
    EXPECT_EQ(nick.toUtf8(), "NewNick");
}

TEST_F(PersonalInformationTest, WithoutTheDetailsNoChangeCanBeConfirmed) {
    signInVisitor();
    SetPersonInformation* screen = open();
    kovitest::ScriptedPeer peer;
    holdTransport(peer);
    screen->personInformationSaveCallBack();
    world.session.step();
    EXPECT_NE(screen->getChildByTag(SetPersonInformation::kTagPrompt), nullptr);
    EXPECT_TRUE(backend().drewText(strings("Disconect")));
    EXPECT_EQ(screen->getChildByTag(SetPersonInformation::kTagConfirm), nullptr);
    EXPECT_EQ(screen->getChildByTag(SetPersonInformation::kTagProtect), nullptr);
    releaseTransport();

    // A server that closes before answering the query: input back, no confirmation.
    kovitest::ScriptedPeer closing;
    LobbyAddress::set(closing.host(), closing.port());
    screen->closePromptLayer();
    screen->personInformationSaveCallBack();
    ASSERT_TRUE(closing.accept());
    ASSERT_TRUE(closing.expectValidation());
    closing.close();
    ASSERT_TRUE(stepUntil([&] { return screen->getChildByTag(SetPersonInformation::kTagPrompt); }));
    EXPECT_EQ(screen->getChildByTag(SetPersonInformation::kTagConfirm), nullptr);
    EXPECT_EQ(screen->getChildByTag(SetPersonInformation::kTagProtect), nullptr);
    EXPECT_TRUE(inputOn());
}

TEST_F(PersonalInformationTest, EmptyingTheBoxKeepsTheOpeningNickname) {
    signInVisitor();
    SetPersonInformation* screen = open();
    const std::string opening = screen->fullNickname();
    screen->editBoxTextChanged(screen->nicknameBox(), "Other");
    EXPECT_EQ(screen->fullNickname(), "Other");
    screen->editBoxTextChanged(screen->nicknameBox(), "");
    EXPECT_EQ(screen->fullNickname(), opening);
    EXPECT_FALSE(screen->nicknameBox()->getText().empty());
    // The box takes at most 16 characters: editing goes on from the full nickname.
    screen->nicknameBox()->beginEditing();
    backend().typeText("abcdefghijklmnopq");
    world.session.step();
    EXPECT_EQ(screen->fullNickname(), (opening + "abcdefghijklmnopq").substr(0, 16));
}

TEST_F(PersonalInformationTest, BackKeyClosesTheInnermostDialogFirstAndDialogsLieOverTheAvatar) {
    signInVisitor();
    SetPersonInformation* screen = open();
    screen->setVoiceMenuCallBack();
    screen->changeHeadPictureMenuCallBack();
    world.session.step();
    // Both dialogs draw over the avatar.
    const auto& frame = backend().lastFrame();
    const void* avatar = screen->getChildByTag(SetPersonInformation::kTagAvatar);
    const void* voice = screen->getChildByTag(SetPersonInformation::kTagVoice);
    size_t avatarAt = 0, voiceAt = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
        if (frame[i].node == avatar) {
            avatarAt = i;
        }
        if (!voiceAt && frame[i].node &&
            static_cast<const eng::Node*>(frame[i].node)->getParent() == voice) {
            voiceAt = i;
        }
    }
    EXPECT_GT(voiceAt, avatarAt);

    backend().pressBack();  // the avatar chooser
    world.session.step();
    EXPECT_EQ(screen->getChildByTag(SetPersonInformation::kTagReplaceHead), nullptr);
    EXPECT_NE(screen->getChildByTag(SetPersonInformation::kTagVoice), nullptr);
    backend().pressBack();  // the sound settings, without saving
    world.session.step();
    EXPECT_EQ(screen->getChildByTag(SetPersonInformation::kTagVoice), nullptr);
    screen->createPromptLayer("hello");
    backend().pressBack();  // the prompt
    world.session.step();
    EXPECT_EQ(screen->getChildByTag(SetPersonInformation::kTagPrompt), nullptr);
    EXPECT_NE(runningScreen<SetPersonInformation>(), nullptr);
    backend().pressBack();  // the screen
    world.session.step(2);
    EXPECT_NE(runningScreen<ModeScene>(), nullptr);
}

TEST_F(PersonalInformationTest, ShareButtonIsLockedForHalfASecond) {
    SetPersonInformation* screen = open();
    screen->shareMenu();
    EXPECT_FALSE(screen->shareButton()->isEnabled());
    world.session.advance(0.4f);
    EXPECT_FALSE(screen->shareButton()->isEnabled());
    world.session.advance(0.2f);
    EXPECT_TRUE(screen->shareButton()->isEnabled());
}

}  // namespace
