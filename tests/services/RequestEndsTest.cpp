// Every end of a player-service request gives input back and takes the busy
// layer away: an answer of a kind the screen does not expect, a server that
// closes while the request is out, and a prompt without a text. The lobby
// here is a peer that says only what the test tells it.
#include <gtest/gtest.h>

#include <functional>

#include "KoviClientConfig.h"
#include "Protocol/RecordCodec.h"
#include "Services/AmendRegisterPassword.h"
#include "Services/ReplaceHead.h"
#include "Services/SetPersonInformation.h"
#include "Services/SpeakerMessage.h"
#include "ServicesFixture.h"

namespace {

using servicetest::runningScreen;

class RequestEndsTest : public servicetest::ServicesFixture {
protected:
    bool inputOn() { return eng::Director::getInstance()->getEventDispatcher().isEnabled(); }

    // Starts the request twice against the peer: once it is answered with a
    // bank record (a kind no player-service screen asks for), once the peer
    // closes the connection. Both times input comes back and `busy` goes.
    void expectEveryEndGivesInputBack(const std::function<void()>& start,
                                      const std::function<bool()>& busy,
                                      const std::function<bool()>& prompt) {
        LobbyAddress::set(peer.host(), peer.port());
        start();
        EXPECT_FALSE(inputOn());
        EXPECT_TRUE(busy());
        ASSERT_TRUE(peer.accept() && peer.expectValidation() && peer.recvPacket().has_value());
        const auto record = rec::encode(CMD_GP_UserInsureInfo{});
        ASSERT_TRUE(peer.sendPacket(MDM_GP_USER_SERVICE, SUB_GP_USER_INSURE_INFO,
                                    std::vector<uint8_t>(record.begin(), record.end())));
        ASSERT_TRUE(stepUntil([&] { return inputOn() && !busy(); }));
        ASSERT_TRUE(transportFree());

        start();
        ASSERT_TRUE(peer.accept() && peer.expectValidation() && peer.recvPacket().has_value());
        peer.close();
        ASSERT_TRUE(stepUntil([&] { return prompt(); }));
        EXPECT_TRUE(inputOn());
        EXPECT_FALSE(busy());
    }

    kovitest::ScriptedPeer peer;
};

TEST_F(RequestEndsTest, Trumpet) {
    signInVisitor();
    world.run(SpeakerMessage::createScene());
    auto* screen = runningScreen<SpeakerMessage>();
    ASSERT_NE(screen, nullptr);
    screen->editBoxTextChanged(screen->inputBox(), "hi");
    expectEveryEndGivesInputBack(
        [&] {
            screen->closePromptLayer();
            screen->hornButtonTo();
        },
        [&] { return screen->getChildByTag(SpeakerMessage::kTagProtect) != nullptr; },
        [&] { return screen->getChildByTag(SpeakerMessage::kTagPrompt) != nullptr; });
    screen->closePromptLayer();
    shell::setAllInput(false);
    screen->createpromptLayer(nullptr);
    EXPECT_TRUE(inputOn());
}

TEST_F(RequestEndsTest, AvatarChooser) {
    signInVisitor();
    world.run(SetPersonInformation::createScene());
    auto* screen = runningScreen<SetPersonInformation>();
    ASSERT_NE(screen, nullptr);
    screen->changeHeadPictureMenuCallBack();
    auto* chooser =
        dynamic_cast<ReplaceHead*>(screen->getChildByTag(SetPersonInformation::kTagReplaceHead));
    ASSERT_NE(chooser, nullptr);
    expectEveryEndGivesInputBack(
        [&] { chooser->sureBtn(); },
        [&] { return chooser->panel()->getChildByTag(ReplaceHead::kTagSpinner) != nullptr; },
        [&] { return chooser->getChildByTag(ReplaceHead::kTagPrompt) != nullptr; });
    EXPECT_EQ(screen->getChildByTag(SetPersonInformation::kTagReplaceHead), chooser);
}

TEST_F(RequestEndsTest, NicknameChange) {
    signInVisitor();
    world.run(SetPersonInformation::createScene());
    auto* screen = runningScreen<SetPersonInformation>();
    ASSERT_NE(screen, nullptr);
    screen->editBoxTextChanged(screen->nicknameBox(), "Changed");
    // The details come from the real lobby; only the change goes to the peer.
    const auto confirmation = [&] {
        screen->closePromptLayer();
        LobbyAddress::set("127.0.0.1", port);
        screen->personInformationSaveCallBack();
        EXPECT_TRUE(stepUntil(
            [&] { return screen->getChildByTag(SetPersonInformation::kTagConfirm) != nullptr; }));
        EXPECT_TRUE(transportFree());
        LobbyAddress::set(peer.host(), peer.port());
        screen->nickNamePrompConfirmMenuCallBack();
    };
    expectEveryEndGivesInputBack(
        confirmation,
        [&] { return screen->getChildByTag(SetPersonInformation::kTagProtect) != nullptr; },
        [&] { return screen->getChildByTag(SetPersonInformation::kTagPrompt) != nullptr; });
    EXPECT_NE(store().getString("visitorNickName"), "Changed");
}

TEST_F(RequestEndsTest, LoginPassword) {
    signInVisitor();
    auto* scene = eng::Scene::create();
    world.run(scene);
    auto* dialog = AmendRegisterPassword::create();
    scene->addChild(dialog, 5);
    world.session.step();
    dialog->oldPasswordBox()->setText(kovi_config::kDefaultVisitorPassword);
    dialog->newPasswordBox()->setText("Secret99");
    dialog->confirmPasswordBox()->setText("Secret99");
    expectEveryEndGivesInputBack(
        [&] {
            dialog->closePromptLayer();
            dialog->confirmMenuCallBack();
        },
        [&] { return dialog->getChildByTag(AmendRegisterPassword::kTagProtect) != nullptr; },
        [&] { return dialog->getChildByTag(AmendRegisterPassword::kTagPrompt) != nullptr; });
    EXPECT_FALSE(dialog->passwordChanged());
    dialog->closePromptLayer();
    shell::setAllInput(false);
    dialog->createPromptLayer(nullptr);
    EXPECT_TRUE(inputOn());
}

}  // namespace
