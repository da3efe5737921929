// The daily sign-in and the relief payment over the lobby hall, against the
// local lobby server and, for answers and silences it would not give, a
// scripted one; time-outs on the frame clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LobbyAddress.h"
#include "ModeScene.h"
#include "Protocol/LobbyCmd.h"
#include "Rewards/ReliefPayment.h"
#include "Rewards/SignIn.h"
#include "RewardsFixture.h"

namespace {

using kovitest::ScriptedPeer;
using rewardstest::RewardsFixture;

std::vector<uint8_t> checkInInfo(uint8_t taken, uint16_t day) {
    return {taken, static_cast<uint8_t>(day & 0xFF), static_cast<uint8_t>(day >> 8)};
}

// A claim answer: result at 2, then the server's text of 50 units.
std::vector<uint8_t> checkInResult(int32_t result, const std::u16string& text) {
    std::vector<uint8_t> body(6 + 100, 0);
    for (int i = 0; i < 4; ++i) {
        body[2 + i] = static_cast<uint8_t>(static_cast<uint32_t>(result) >> (8 * i));
    }
    for (size_t i = 0; i < text.size() && i < 50; ++i) {
        body[6 + 2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
        body[7 + 2 * i] = static_cast<uint8_t>(text[i] >> 8);
    }
    return body;
}

class Rewards : public RewardsFixture {
protected:
    ModeScene* openHall() {
        world.run(ModeScene::createScene());
        return shelltest::runningScreen<ModeScene>();
    }
    SignIn* openSignIn(ModeScene* hall) {
        // Entering the running hall opens it at once.
        hall->signButtonTo();
        return dynamic_cast<SignIn*>(hall->getChildByTag(ModeScene::kTagSignIn));
    }
    std::string promptText(eng::Node* dialog, int tag) {
        eng::Node* prompt = dialog->getChildByTag(tag);
        return prompt ? firstText(prompt) : std::string("<no prompt>");
    }
    eng::Node* box(SignIn* dialog) { return dialog->getChildByTag(SignIn::kTagBox); }
};

TEST_F(Rewards, SignInQueriesClaimsOnceAndShowsTheRefusalOfASecondClaim) {
    signIn();
    ModeScene* hall = openHall();
    const int64_t before = gold();
    SignIn* dialog = openSignIn(hall);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->waiting());
    EXPECT_FALSE(inputOn());
    ASSERT_TRUE(stepUntil([&] { return !dialog->waiting(); }));
    EXPECT_TRUE(inputOn());
    // A new player's series: day 1 is to be claimed, nothing is marked yet.
    EXPECT_EQ(dialog->day(), 1);
    EXPECT_EQ(pictures(box(dialog), "SignIn/nowGetAward.png"), 0);
    ASSERT_TRUE(transportFree());

    dialog->getSignInAwardMenuCallback();
    EXPECT_FALSE(inputOn());
    ASSERT_TRUE(stepUntil([&] { return !dialog->waiting(); }));
    EXPECT_EQ(gold(), before + kovi::server::LobbyService::kCheckInReward);
    // Recorded: today's marker on day 1.
    EXPECT_EQ(pictures(box(dialog), "SignIn/nowGetAward.png"), 1);
    EXPECT_EQ(dialog->getChildByTag(SignIn::kTagPrompt), nullptr);
    ASSERT_TRUE(transportFree());

    dialog->getSignInAwardMenuCallback();
    ASSERT_TRUE(stepUntil([&] { return !dialog->waiting(); }));
    EXPECT_EQ(promptText(dialog, SignIn::kTagPrompt), "Today's sign-in is already done.");
    EXPECT_EQ(gold(), before + kovi::server::LobbyService::kCheckInReward);
    ASSERT_TRUE(transportFree());

    // The hall's back key: the prompt first, then the dialog.
    back();
    EXPECT_EQ(dialog->getChildByTag(SignIn::kTagPrompt), nullptr);
    EXPECT_EQ(hall->getChildByTag(ModeScene::kTagSignIn), dialog);
    back();
    EXPECT_EQ(hall->getChildByTag(ModeScene::kTagSignIn), nullptr);
}

TEST_F(Rewards, SignInDrawsTheServersDayAndFlag) {
    signIn();
    struct Case {
        uint16_t day;
        uint8_t taken;
        int today;  // slot of the today marker, 0: none
        int past;   // days drawn dark with the past marker
    };
    const Case cases[] = {{1, 0, 0, 0}, {1, 1, 1, 0}, {4, 1, 4, 3}, {4, 0, 0, 3},
                          {7, 1, 7, 6}, {0, 1, 0, 0}, {8, 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("day " + std::to_string(c.day) + " taken " + std::to_string(c.taken));
        ScriptedPeer peer;
        LobbyAddress::set(peer.host(), peer.port());
        ModeScene* hall = openHall();
        SignIn* dialog = openSignIn(hall);
        ASSERT_NE(dialog, nullptr);
        auto query = requestAt(peer);
        ASSERT_TRUE(query);
        EXPECT_EQ(query->subCmd, SUB_GP_QUERY_CHECK_IN);
        ASSERT_EQ(query->body.size(), CMD_GP_QueryCheckIn::SIZE);
        peer.sendPacket(MDM_GP_USER_SERVICE, SUB_GP_CHECK_IN_INFO, checkInInfo(c.taken, c.day));
        ASSERT_TRUE(stepUntil([&] { return !dialog->waiting(); }));
        EXPECT_TRUE(inputOn());
        EXPECT_EQ(pictures(box(dialog), "SignIn/nowGetAward.png"), c.today ? 1 : 0);
        if (c.today) {
            bool atSlot = false;
            for (eng::Node* n : box(dialog)->getChildren()) {
                atSlot = atSlot || (pictures(n, "SignIn/nowGetAward.png") == 1 &&
                                    n->getPosition() == dialog->daySlot(c.today));
            }
            EXPECT_TRUE(atSlot);
        }
        EXPECT_EQ(pictures(box(dialog), "SignIn/pastGetAward.png"), c.past);
        for (int d = 1; d <= 6; ++d) {
            EXPECT_EQ(dialog->darkDay(d)->isVisible(), d <= c.past) << "day " << d;
        }
        ASSERT_TRUE(transportFree());
    }
}

TEST_F(Rewards, SignInRefusalShowsAtMostFortyNineUnitsOfTheServersText) {
    signIn();
    ScriptedPeer peer;
    LobbyAddress::set(peer.host(), peer.port());
    SignIn* dialog = openSignIn(openHall());
    ASSERT_TRUE(requestAt(peer));
    peer.sendPacket(MDM_GP_USER_SERVICE, SUB_GP_CHECK_IN_INFO, checkInInfo(0, 3));
    ASSERT_TRUE(stepUntil([&] { return !dialog->waiting(); }));
    ASSERT_TRUE(transportFree());

    dialog->getSignInAwardMenuCallback();
    auto claim = requestAt(peer);
    ASSERT_TRUE(claim);
    EXPECT_EQ(claim->subCmd, SUB_GP_WRITE_CHECK_IN);
    EXPECT_EQ(claim->body.size(), CMD_GP_WriteCheckIn::SIZE);
    peer.sendPacket(MDM_GP_USER_SERVICE, SUB_GP_CHECK_IN_RESULT,
                    checkInResult(1, std::u16string(50, u'A')));
    ASSERT_TRUE(stepUntil([&] { return !dialog->waiting(); }));
    EXPECT_EQ(promptText(dialog, SignIn::kTagPrompt), std::string(49, 'A'));
    EXPECT_TRUE(inputOn());
}

TEST_F(Rewards, SignInTimeOutBelongsToTheRequestUnderWay) {
    signIn();
    ScriptedPeer peer;
    ModeScene* hall = openHall();
    // The query cannot start while the transport is held: prompt "12", and
    // no time-out is left behind.
    holdTransport(peer);
    SignIn* dialog = openSignIn(hall);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->waiting());
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(promptText(dialog, SignIn::kTagPrompt), shell::stringsText("12"));
    releaseTransport();
    LobbyAddress::set(peer.host(), peer.port());
    dialog->closePromptLayer();

    world.session.advance(30);
    dialog->getSignInAwardMenuCallback();
    ASSERT_TRUE(requestAt(peer));  // the server stays silent
    // 40 s after the failed query: the claim still waits.
    world.session.advance(10);
    EXPECT_TRUE(dialog->waiting());
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(dialog->getChildByTag(SignIn::kTagPrompt), nullptr);
    // 35 s after the claim: the lost-connection prompt.
    world.session.advance(25.1f);
    EXPECT_FALSE(dialog->waiting());
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(promptText(dialog, SignIn::kTagPrompt), shell::stringsText("Disconect"));
}

TEST_F(Rewards, SignInLeavesAServerCloseToTheTimeOutAndShowsAResetAtOnce) {
    signIn();
    ScriptedPeer peer;
    LobbyAddress::set(peer.host(), peer.port());
    ModeScene* hall = openHall();
    SignIn* dialog = openSignIn(hall);
    ASSERT_TRUE(requestAt(peer));
    peer.close();
    ASSERT_TRUE(transportFree());
    world.session.advance(1);
    EXPECT_TRUE(dialog->waiting());
    world.session.advance(34.1f);
    EXPECT_EQ(promptText(dialog, SignIn::kTagPrompt), shell::stringsText("Disconect"));
    dialog->closePromptLayer();

    dialog->getSignInAwardMenuCallback();
    ASSERT_TRUE(requestAt(peer));
    peer.reset();
    ASSERT_TRUE(stepUntil([&] { return !dialog->waiting(); }));
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(promptText(dialog, SignIn::kTagPrompt), shell::stringsText("Disconect"));
    // Nothing fires later over the idle dialog.
    dialog->closePromptLayer();
    world.session.advance(36);
    EXPECT_EQ(dialog->getChildByTag(SignIn::kTagPrompt), nullptr);
}

TEST_F(Rewards, ReliefShowsTheServersAnswerAndPaysOnlyBelowTheThreshold) {
    signIn();
    accounts.update(userId, [](kovi::server::Account& a) {
        a.gold = 10;
        return true;
    });
    ModeScene* hall = openHall();
    hall->saveGoldButtonTo();
    auto* relief = dynamic_cast<ReliefPayment*>(hall->getChildByTag(ModeScene::kTagRelief));
    ASSERT_NE(relief, nullptr);
    EXPECT_FALSE(inputOn());
    ASSERT_TRUE(stepUntil([&] { return !relief->waiting(); }));
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(relief->messageLabel()->getString(), "Relief paid: 3000 gold.");
    EXPECT_EQ(gold(), 3010);
    ASSERT_TRUE(transportFree());
    // Confirm closes it; a new one is refused now that there is gold enough.
    relief->confirmMenuCallBack();
    hall->saveGoldButtonTo();
    world.session.step();
    relief = dynamic_cast<ReliefPayment*>(hall->getChildByTag(ModeScene::kTagRelief));
    ASSERT_TRUE(stepUntil([&] { return !relief->waiting(); }));
    EXPECT_NE(relief->messageLabel()->getString().find("No relief"), std::string::npos);
    EXPECT_EQ(gold(), 3010);
    ASSERT_TRUE(transportFree());
    back();
    EXPECT_EQ(hall->getChildByTag(ModeScene::kTagRelief), nullptr);
}

TEST_F(Rewards, ReliefFailuresEndTheWaitWithTheirText) {
    signIn();
    ScriptedPeer peer;
    ModeScene* hall = openHall();
    auto openRelief = [&] {
        hall->saveGoldButtonTo();
        return dynamic_cast<ReliefPayment*>(hall->getChildByTag(ModeScene::kTagRelief));
    };
    // Not started: the transport is held.
    holdTransport(peer);
    ReliefPayment* relief = openRelief();
    EXPECT_FALSE(relief->waiting());
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(relief->messageLabel()->getString(), shell::stringsText("Disconect"));
    relief->closeMenuCallBack();
    releaseTransport();

    // An answer of another kind: the wait ends, the label stays empty.
    LobbyAddress::set(peer.host(), peer.port());
    relief = openRelief();
    auto request = requestAt(peer);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->subCmd, SUB_GP_TAKE_GOLD);
    EXPECT_EQ(request->body.size(), CMD_GP_TakeGold::SIZE);
    peer.sendPacket(MDM_GP_USER_SERVICE, SUB_GP_CHECK_IN_INFO, checkInInfo(0, 1));
    ASSERT_TRUE(stepUntil([&] { return !relief->waiting(); }));
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(relief->messageLabel()->getString(), "");
    ASSERT_TRUE(transportFree());
    relief->closeMenuCallBack();

    // A server close waits for the time-out.
    relief = openRelief();
    ASSERT_TRUE(requestAt(peer));
    peer.close();
    ASSERT_TRUE(transportFree());
    world.session.advance(1);
    EXPECT_TRUE(relief->waiting());
    world.session.advance(34.1f);
    EXPECT_FALSE(relief->waiting());
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(relief->messageLabel()->getString(), shell::stringsText("Disconect"));
}

}  // namespace
