// The personal-information screen against the local lobby server: the level
// titles and short gold texts, the nickname change that sends the details
// back whole, a details query that fails, the back key's order and the
// dialogs' place above the avatar.
#include <gtest/gtest.h>

#include "Bank/AgainSetNewBankPassword.h"
#include "Bank/AmendBankPassword.h"
#include "ModeScene.h"
#include "Services/ServiceLayers.h"
#include "Services/SetPersonInformation.h"
#include "ServicesFixture.h"
#include "SetGameVoice.h"
#include "engine/MenuItem.h"

namespace {

using servicetest::runningScreen;
using servicetest::strings;

// The pairs sit on both sides of a step: 59 is the last experience of level 1 and 60 the first of
// level 2. From 1000000 the level stays 20, up to 4294967295, the largest value the type holds.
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

// Digits are cut, never rounded: 12345 is 1.2345 ten-thousands and shows as 1.234. With four
// digits before the point there is no fraction, so 12345678 shows as 1234. Below 10000 the number
// is shown as it is, and a minus sign does not count as a digit.
TEST(PersonalInformationText, ShortGoldTextCutsToFourLeadingDigitsWithTheUnit) {
    testsupport::ScreenWorld world;
    const std::string wan = strings("tenThousand");
    const std::string yi = strings("hundredMillion");
    const std::string wanyi = strings("billion");
    // INT64_MIN is in the list because its positive counterpart does not fit in 64 signed bits, so
    // a plain change of sign would overflow. Divided by 1000000000000, both extremes leave the
    // seven digits 9223372.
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
    // Where the last frame first drew `root` or a node under it (its size when nowhere).
    size_t firstDrawOf(const eng::Node* root) {
        // The frame lists its draws in order, so a higher index means drawn later and therefore on
        // top.
        const auto& frame = backend().lastFrame();
        for (size_t i = 0; i < frame.size(); ++i) {
            // A dialog may draw nothing itself and leave it to its labels and pictures, so the
            // walk up the parents counts a draw by any descendant as one of the root's.
            for (auto* n = static_cast<const eng::Node*>(frame[i].node); n; n = n->getParent()) {
                if (n == root) {
                    return i;
                }
            }
        }
        // The size is greater than every valid index, so a node that was not drawn compares as
        // later than all that were.
        return frame.size();
    }
    // A dialog of the screen is drawn, and over the avatar.
    void expectOverTheAvatar(SetPersonInformation* screen, int tag) {
        // The dialog was only just added, so a frame has to run before the draw list can contain
        // it.
        world.session.step();
        const size_t avatar = firstDrawOf(screen->getChildByTag(SetPersonInformation::kTagAvatar));
        const size_t dialog = firstDrawOf(screen->getChildByTag(tag));
        // This check must stand beside the next one: a dialog that was never drawn gets the
        // frame's size, which would pass as being over the avatar.
        EXPECT_LT(dialog, backend().lastFrame().size()) << tag;
        EXPECT_GT(dialog, avatar) << tag;
    }
};

// A save runs in two stages. The first call fetches the details and opens the confirmation, and
// the second sends the nickname together with those details. Fields the player did not touch must
// reach the server again, or the save would wipe them.
TEST_F(PersonalInformationTest, NicknameChangeSendsBackEveryDetailThatArrived) {
    // The account is made under this machine's own identifier before the sign-in, so that the
    // sign-in finds it with its details already filled in instead of starting a bare one.
    const auto visitor = accounts.findOrCreateVisitor(AndroidClass().getMachineID(), "phone",
                                                      defaultVisitorPasswordDigest().toUtf8());
    accounts.update(visitor.userId, [](kovi::server::Account& a) {
        // 160 is the first experience of level 3, the title expected on the screen below.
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

    // The handler is called directly, as the box would call it after typing.
    screen->editBoxTextChanged(screen->nicknameBox(), "NewNick");
    screen->personInformationSaveCallBack();
    // The confirmation opens only after the details query is answered, so frames have to run until
    // then.
    ASSERT_TRUE(
        stepUntil([&] { return screen->getChildByTag(SetPersonInformation::kTagConfirm); }));
    EXPECT_TRUE(screen->detailsArrived());
    EXPECT_EQ(screen->getChildByTag(SetPersonInformation::kTagProtect), nullptr);
    // The query and the save share one transport, so the save waits until the query has let go of
    // it.
    ASSERT_TRUE(transportFree());
    screen->nickNamePrompConfirmMenuCallBack();
    // Input is locked from the confirmation until the server replies, which keeps a second tap
    // from starting another save. It must be back by the time the prompt shows.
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
    // The new name must also reach the client's own copies, the settings and the lobby engine, or
    // other screens reading them would go on showing the old one.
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
    // While the peer holds the transport the query cannot start, so the save must end in a prompt
    // by the next frame rather than wait.
    holdTransport(peer);
    screen->personInformationSaveCallBack();
    world.session.step();
    EXPECT_NE(screen->getChildByTag(SetPersonInformation::kTagPrompt), nullptr);
    EXPECT_TRUE(backend().drewText(strings("Disconect")));
    EXPECT_EQ(screen->getChildByTag(SetPersonInformation::kTagConfirm), nullptr);
    EXPECT_EQ(screen->getChildByTag(SetPersonInformation::kTagProtect), nullptr);
    // The second half needs the transport for a real connection.
    releaseTransport();

    // A server that closes before answering the query: input back, no confirmation.
    kovitest::ScriptedPeer closing;
    LobbyAddress::set(closing.host(), closing.port());
    // The prompt left from the first half has to go, or the wait below would find it and end
    // before the new query has failed.
    screen->closePromptLayer();
    screen->personInformationSaveCallBack();
    ASSERT_TRUE(closing.accept());
    // Reading the validation first makes the connection break after it was set up, which is a
    // different failure from not connecting at all.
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
    // An empty box goes back to the name the screen opened with, not to the last one typed,
    // "Other".
    EXPECT_EQ(screen->fullNickname(), opening);
    EXPECT_FALSE(screen->nicknameBox()->getText().empty());
    // The box takes at most 16 characters: editing goes on from the full nickname.
    screen->nicknameBox()->beginEditing();
    // Seventeen letters are more than the box can take whatever the opening name is. With an
    // opening name of 10 characters, the first 6 letters would fit and the rest would be dropped.
    backend().typeText("abcdefghijklmnopq");
    world.session.step();
    EXPECT_EQ(screen->fullNickname(), (opening + "abcdefghijklmnopq").substr(0, 16));
}

TEST_F(PersonalInformationTest, ALongNicknameShowsWholeWhileEditedAndFittedAfterwards) {
    signInVisitor();
    SetPersonInformation* screen = open();
    eng::EditBox* box = screen->nicknameBox();
    const std::string typed = "WonderfulWizard7";  // the box's 16 characters
    box->beginEditing();
    // The box holds at most 16 characters, so 32 presses empty it whatever the opening name was;
    // the presses left over find nothing to delete.
    for (size_t i = 0; i < 32; ++i) {
        backend().pressBackspace();
    }
    backend().typeText(typed);
    world.session.step();
    EXPECT_EQ(screen->fullNickname(), typed);
    EXPECT_EQ(box->shownText(), typed);
    EXPECT_TRUE(backend().drewText(typed));

    box->endEditing();
    world.session.step();
    // Only the displayed text is shortened, ending in three dots. The full nickname is kept apart
    // from it, so the shortened form never replaces the name.
    EXPECT_NE(box->shownText(), typed);
    EXPECT_EQ(box->shownText().substr(box->shownText().size() - 3), "...");
    EXPECT_FALSE(backend().drewText(typed));
    EXPECT_EQ(screen->fullNickname(), typed);
}

TEST_F(PersonalInformationTest, BackKeyClosesTheInnermostDialogFirstAndDialogsLieOverTheAvatar) {
    signInVisitor();
    SetPersonInformation* screen = open();
    // The sound settings open first and the avatar chooser second, so the chooser is the innermost
    // and the back key must take them in reverse.
    screen->setVoiceMenuCallBack();
    screen->changeHeadPictureMenuCallBack();
    expectOverTheAvatar(screen, SetPersonInformation::kTagVoice);
    expectOverTheAvatar(screen, SetPersonInformation::kTagReplaceHead);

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
    // Three presses have closed three dialogs and the screen is still running; only the fourth
    // press, with nothing left open, returns to the hall.
    EXPECT_NE(runningScreen<SetPersonInformation>(), nullptr);
    backend().pressBack();  // the screen
    world.session.step(2);
    EXPECT_NE(runningScreen<ModeScene>(), nullptr);
}

TEST_F(PersonalInformationTest, BankPasswordButtonSetsAFirstPasswordThenChangesIt) {
    signInVisitor();
    SetPersonInformation* screen = open();
    // Still on the default password: the first-bank-password dialog, which opens no bank.
    screen->amendBankPasswordMenuCallBack();
    auto* first = dynamic_cast<AgainSetNewBankPassword*>(
        screen->getChildByTag(SetPersonInformation::kTagNewBankPassword));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SingleClass::singleClass()->openBankAfterNewPassword, 0);
    expectOverTheAvatar(screen, SetPersonInformation::kTagNewBankPassword);
    first->newPasswordBox()->setText("First123");
    first->confirmationBox()->setText("First123");
    first->onGotoModifyPasswordBtn();
    // The prompt is a child of the dialog, not of the screen. That is why one back press closes
    // the prompt and a second one the dialog.
    ASSERT_TRUE(
        stepUntil([&] { return first->getChildByTag(AgainSetNewBankPassword::kTagPrompt); }));
    // The kept digest is no longer the default one, and this is what makes the same button open
    // the other dialog further down.
    EXPECT_EQ(keptDigest(), passwordDigest("First123"));
    backend().pressBack();  // its prompt
    world.session.step();
    EXPECT_EQ(first->getChildByTag(AgainSetNewBankPassword::kTagPrompt), nullptr);
    backend().pressBack();  // the dialog
    world.session.step();
    EXPECT_EQ(screen->getChildByTag(SetPersonInformation::kTagNewBankPassword), nullptr);

    // Now a password of the player's own: the change dialog.
    ASSERT_TRUE(transportFree());
    // The same call as before now has to choose by the current password, and the first-password
    // dialog must not come up again.
    screen->amendBankPasswordMenuCallBack();
    ASSERT_NE(dynamic_cast<AmendBankPassword*>(
                  screen->getChildByTag(SetPersonInformation::kTagAmendBankPassword)),
              nullptr);
    EXPECT_EQ(screen->getChildByTag(SetPersonInformation::kTagNewBankPassword), nullptr);
    expectOverTheAvatar(screen, SetPersonInformation::kTagAmendBankPassword);
    backend().pressBack();
    world.session.step();
    EXPECT_EQ(screen->getChildByTag(SetPersonInformation::kTagAmendBankPassword), nullptr);
    EXPECT_NE(runningScreen<SetPersonInformation>(), nullptr);
}

// Time moves only by the amounts given here. After 0.4 seconds the button is still locked, and
// after 0.4 + 0.2 = 0.6 the half second is over.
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
