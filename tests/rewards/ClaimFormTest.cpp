// The prize-claim form: its checks as a table, the prefill and the save
// against the local lobby server, the address box, failures that must give
// input back; and the rule that a screen withdraws only its own callbacks.
#include <gtest/gtest.h>

#include <string>

#include "LobbyAddress.h"
#include "Protocol/LobbyCmd.h"
#include "Rewards/GetAward.h"
#include "Rewards/PerfectAwardInformation.h"
#include "Rewards/RewardKit.h"
#include "Rewards/SignIn.h"
#include "RewardsFixture.h"
#include "engine/EditBox.h"

namespace {

using kovitest::ScriptedPeer;
using rewardstest::RewardsFixture;

// Needs no fixture, as checkEntries is called on the class with plain texts and returns the key of
// the first check that fails. The format of the QQ number is checked before that of the mobile.
// For the name and the address, a forbidden character is reported ahead of a length that is too
// great.
TEST(ClaimFormChecks, EntriesAreCheckedInOrder) {
    struct Case {
        const char* mobile;
        std::string name;
        std::string address;
        const char* qq;
        const char* key;  // "" when all pass
    };
    // One character over the limit of 128. Dropping one with substr(1) makes it pass, and adding a
    // comma gives promptAddress instead of the length key, which shows the order of those two
    // checks.
    const std::string longAddress(129, 'a');
    // Length is counted in UTF-16 units: fifteen letters and this emoji are 16 characters but 17
    // units, so the name is refused as too long.
    const std::string emoji = "\xF0\x9F\x98\x80";  // one character, two units
    // The address in the third row is split before its 8 because a hex escape takes in every hex
    // digit that follows: joined up, the last byte would be read as \xAC8. Most refused rows spoil
    // a single entry; rows with two faults show which one is reported first.
    const Case cases[] = {
        {"13812345678", "Zhang", "Road9", "12345", ""},
        {"15812345678", "Li", "a1", "1234567890", ""},
        {"18812345678", "\xE5\xBC\xA0\xE4\xB8\x89",
         "\xE5\x8C\x97\xE4\xBA\xAC"
         "8",
         "55555", ""},
        {"", "Zhang", "Road9", "12345", "inputMobilephone"},
        {"13812345678", "", "Road9", "12345", "inputRealName"},
        {"13812345678", "Zhang", "", "12345", "inputAddress"},
        {"13812345678", "Zhang", "Road9", "", "promptQQ_1"},
        {"1381234567x", "Zhang", "Road9", "01234", "promptQQ_1"},  // before the mobile
        {"1381234567x", "Zhang", "Road9", "12345", "promptMobilephone"},
        {"1381234567", "Zhang", "Road9", "12345", "promptMobilephone"},
        {"12812345678", "Zhang", "Road9", "12345", "promptMobilephone_1"},
        {"23812345678", "Zhang", "Road9", "12345", "promptMobilephone_1"},
        {"13812345678", "Zhang San", "Road9", "12345", "promptRealName"},
        {"13812345678", "Zhang3", "Road9", "12345", "promptRealName"},
        {"13812345678", "Abcdefghijklmnop", "Road9", "12345", ""},  // the field's 16
        {"13812345678", "Abcdefghijklmnopq", "Road9", "12345", "promptRealNameLength"},
        {"13812345678", "Abcdefghijklmno" + emoji, "Road9", "12345", "promptRealNameLength"},
        {"13812345678", "Abcdefghijklmnopq3", "Road9", "12345", "promptRealName"},
        {"13812345678", "Zhang", "Road 9", "12345", "promptAddress"},
        {"13812345678", "Zhang", "Road,9", "12345", "promptAddress"},
        {"13812345678", "Zhang", longAddress, "12345", "promptAddressLength"},  // 129 > 128
        {"13812345678", "Zhang", longAddress.substr(1), "12345", ""},
        {"13812345678", "Zhang", longAddress + ",", "12345", "promptAddress"},
        {"13812345678", "Zhang", "Road9", "12a45", "promptQQ_1"},
        {"13812345678", "Zhang", "Road9", "12345678901", "promptQQ_1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mobile) + " / " + c.name + " / " + c.address + " / " + c.qq);
        EXPECT_EQ(PerfectAwardInformation::checkEntries(c.mobile, c.name, c.address, c.qq), c.key);
    }
}

// The form is a child of the award shop, so the tests keep the shop at hand to see whether the
// form is still there after a prompt closes.
class ClaimForm : public RewardsFixture {
protected:
    PerfectAwardInformation* open() {
        world.run(GetAward::createScene());
        shop = shelltest::runningScreen<GetAward>();
        shop->PerfectInformationMenuCallback();
        // One step is enough to have the form up, but its query to the server may still be out.
        // Tests therefore wait for waiting() to end before they read or fill the boxes; the
        // scripted server test answers that query itself.
        world.session.step();
        return dynamic_cast<PerfectAwardInformation*>(shop->getChildByTag(GetAward::kTagClaimForm));
    }
    std::string promptText(PerfectAwardInformation* form) {
        eng::Node* prompt = form->getChildByTag(PerfectAwardInformation::kTagPrompt);
        return prompt ? firstText(prompt) : std::string("<no prompt>");
    }
    // Set by open() and null until then.
    GetAward* shop = nullptr;
};

TEST_F(ClaimForm, PrefillsFromTheServerAndSavesTheEntriesWithTheFillers) {
    signIn();
    const std::string address = "Number88ParkRoadBuilding7UnitNineteenNorthDistrict";
    // The account gets no mobile number, so that box must stay empty and the test has to fill it
    // before the form can be saved.
    accounts.update(userId, [&](kovi::server::Account& a) {
        a.details[DTP_REAL_NAME] = "Wang";
        a.details[DTP_ADDRESS] = address;
        a.details[DTP_QQ] = "24680";
        return true;
    });
    PerfectAwardInformation* form = open();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(stepUntil([&] { return !form->waiting(); }));
    ASSERT_TRUE(transportFree());
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(form->realNameInput()->getText(), "Wang");
    EXPECT_EQ(form->qqInput()->getText(), "24680");
    EXPECT_EQ(form->mobileInput()->getText(), "");  // none kept
    EXPECT_EQ(form->address(), address);
    // The box shows a shortened text ending in dots while address() keeps the full one. Reading
    // the box when saving would lose the end of the address, which the check of the saved details
    // below would catch.
    const std::string shown = form->addressInput()->getText();
    EXPECT_LT(shown.size(), address.size());
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");

    form->mobileInput()->setText("13912345678");
    // Name, address and QQ number go back just as the server gave them; the mobile number alone is
    // new.
    form->confirmMenuCallBack();
    // Input is off while the save is out and must be on again once the answer is in, or the player
    // could not press anything.
    EXPECT_FALSE(inputOn());
    ASSERT_TRUE(stepUntil([&] { return !form->waiting(); }));
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(promptText(form), "The details are saved.");
    const auto saved = accounts.findByUserId(userId);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->details[DTP_MOBILE_PHONE], "13912345678");
    EXPECT_EQ(saved->details[DTP_REAL_NAME], "Wang");
    EXPECT_EQ(saved->details[DTP_ADDRESS], address);
    EXPECT_EQ(saved->details[DTP_QQ], "24680");
    // Nobody typed these four: the save sends fixed texts for them along with the player's
    // entries.
    EXPECT_EQ(saved->details[DTP_TEXT3], "aaaaaaaaaaa");
    EXPECT_EQ(saved->details[DTP_TEXT2], "aaaaaaa");
    EXPECT_EQ(saved->details[DTP_TEXT6], "12345624523");
    EXPECT_EQ(saved->details[DTP_TEXT5], "aaaaaaaaaa");
    EXPECT_EQ(saved->nickName, accounts.findByUserId(userId)->nickName);
    ASSERT_TRUE(transportFree());
    // After a save the prompt's OK closes the form.
    form->closePromptLayer();
    EXPECT_EQ(shop->getChildByTag(GetAward::kTagClaimForm), nullptr);
}

TEST_F(ClaimForm, EntriesThatFillTheirFieldsAreSavedWholeAndLongerOnesRefused) {
    signIn();
    PerfectAwardInformation* form = open();
    ASSERT_TRUE(stepUntil([&] { return !form->waiting(); }));
    ASSERT_TRUE(transportFree());
    // Typed as a player would: the name box takes 16 characters, the
    // address box all that is typed.
    const auto typeInto = [&](eng::EditBox* box, const std::string& text) {
        box->beginEditing();
        backend().typeText(text);
        world.session.step();
        box->endEditing();
    };
    const std::string name = "Abcdefghijklmnop";
    // Seventeen letters are typed and the box keeps the first sixteen, so a typed name cannot
    // reach the length check of the form.
    typeInto(form->realNameInput(), name + "q");
    EXPECT_EQ(form->realNameInput()->getText(), name);
    // The address box has no such limit and takes 129 characters, one too many. Here it is the
    // form's own check that has to refuse them.
    const std::string tooLong(129, 'r');
    typeInto(form->addressInput(), tooLong);
    EXPECT_EQ(form->address(), tooLong);
    form->mobileInput()->setText("13812345678");
    form->qqInput()->setText("12345");
    form->confirmMenuCallBack();
    EXPECT_EQ(promptText(form),
              rewards::textOf("perfectAwardInformation/PerfectAwardInformationStrings.xml",
                              "promptAddressLength"));
    // No operation is pending, so the refusal came from the form and nothing was sent to the
    // server.
    EXPECT_EQ(LobbyEngine::getInstance()->getPendingOp(), LOBBY_OP_NONE);
    EXPECT_TRUE(inputOn());
    form->closePromptLayer();

    // Taking one character off leaves 128, the longest address that passes. As every letter is the
    // same, substr(1) equals the text with its last letter removed.
    form->addressInput()->beginEditing();
    backend().pressBackspace();
    world.session.step();
    form->addressInput()->endEditing();
    form->confirmMenuCallBack();
    ASSERT_TRUE(stepUntil([&] { return !form->waiting(); }));
    EXPECT_EQ(promptText(form), "The details are saved.");
    const auto saved = accounts.findByUserId(userId);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->details[DTP_REAL_NAME], name);
    EXPECT_EQ(saved->details[DTP_ADDRESS], tooLong.substr(1));
}

TEST_F(ClaimForm, AFailedCheckPromptsAndGivesInputBackEvenWithoutAText) {
    signIn();
    PerfectAwardInformation* form = open();
    ASSERT_TRUE(stepUntil([&] { return !form->waiting(); }));
    ASSERT_TRUE(transportFree());
    // Everything is still empty, and the mobile number is the first entry asked for.
    form->confirmMenuCallBack();
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(promptText(form),
              rewards::textOf("perfectAwardInformation/PerfectAwardInformationStrings.xml",
                              "inputMobilephone"));
    form->closePromptLayer();
    EXPECT_EQ(shop->getChildByTag(GetAward::kTagClaimForm), form);  // not saved: stays
    // Input is switched off by hand to stand for a request under way. An empty text makes no
    // prompt, so there is no OK to press later, and input has to come back right here.
    shell::setAllInput(false);
    form->createPromptLayer("");
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(form->getChildByTag(PerfectAwardInformation::kTagPrompt), nullptr);
}

TEST_F(ClaimForm, TheAddressBoxEditsTheWholeTextAndShowsItFittedAfterwards) {
    signIn();
    const std::string server = "ServerAddressThatIsFarTooLongToShowInTheBoxAtAll";
    accounts.update(userId, [&](kovi::server::Account& a) {
        a.details[DTP_ADDRESS] = server;
        return true;
    });
    PerfectAwardInformation* form = open();
    ASSERT_TRUE(stepUntil([&] { return !form->waiting(); }));
    ASSERT_TRUE(transportFree());
    eng::EditBox* box = form->addressInput();
    // Kept for the end of the test, where the restored address must be shown shortened in the same
    // way.
    const std::string fitted = box->getText();
    ASSERT_NE(fitted, server);

    box->beginEditing();
    EXPECT_EQ(box->getText(), server);  // the whole text while editing
    backend().typeText("X");
    world.session.step();
    EXPECT_EQ(box->getText(), server + "X");
    // address() follows the typing while editing is still going on, not just when it ends.
    EXPECT_EQ(form->address(), server + "X");
    box->endEditing();
    EXPECT_NE(box->getText(), server + "X");
    EXPECT_EQ(box->getText().substr(box->getText().size() - 3), "...");
    EXPECT_EQ(form->address(), server + "X");  // kept whole, not the fitted form

    // Emptied: the server's address comes back.
    box->beginEditing();
    // The box holds the server's address and the X, so it takes one backspace more than the
    // address is long; hence <= in the loop.
    for (size_t i = 0; i <= server.size(); ++i) {
        backend().pressBackspace();
    }
    world.session.step();
    EXPECT_EQ(box->getText(), "");
    // The address comes back when editing ends, not at the moment the box becomes empty, so a
    // player can clear it and type another.
    box->endEditing();
    EXPECT_EQ(form->address(), server);
    EXPECT_EQ(box->getText(), fitted);
}

TEST_F(ClaimForm, ARefusedSaveKeepsTheFormAndAServerCloseOrSilenceEndsTheWait) {
    signIn();
    ScriptedPeer peer;
    // Must be set before the form opens, because opening it sends the query to whatever address is
    // set then.
    LobbyAddress::set(peer.host(), peer.port());
    PerfectAwardInformation* form = open();
    auto query = requestAt(peer);
    ASSERT_TRUE(query);
    EXPECT_EQ(query->subCmd, SUB_GP_QUERY_INDIVIDUAL);
    // A server that closes while the query is out: input back, the prompt.
    peer.close();
    ASSERT_TRUE(stepUntil([&] { return !form->waiting(); }));
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(promptText(form), shell::stringsText("Disconect"));
    form->closePromptLayer();
    ASSERT_TRUE(transportFree());

    // The query failed and filled in nothing, so every entry is given here. The address goes
    // through the form rather than the box, since the box may hold just the shortened text.
    form->mobileInput()->setText("13512345678");
    form->realNameInput()->setText("Zhao");
    form->setEditAddress("Lane5");
    form->qqInput()->setText("98765");
    form->confirmMenuCallBack();
    auto save = requestAt(peer);
    ASSERT_TRUE(save);
    EXPECT_EQ(save->subCmd, SUB_GP_MODIFY_INDIVIDUAL);
    // The text starts at byte 4 as UTF-16 with the low byte first: R goes to byte 4, e to byte 6.
    // The bytes between stay 0 and serve as high bytes, and the zeros after the last letter end
    // the text.
    std::vector<uint8_t> refusal(4 + 256, 0);
    const std::u16string text = u"Refused";
    for (size_t i = 0; i < text.size(); ++i) {
        refusal[4 + 2 * i] = static_cast<uint8_t>(text[i]);
    }
    peer.sendPacket(MDM_GP_USER_SERVICE, SUB_GP_OPERATE_FAILURE, refusal);
    ASSERT_TRUE(stepUntil([&] { return !form->waiting(); }));
    EXPECT_EQ(promptText(form), "Refused");
    form->closePromptLayer();
    EXPECT_EQ(shop->getChildByTag(GetAward::kTagClaimForm), form);
    // A refusal must not cost the player the typed entries, so the same form can be sent again, as
    // happens next.
    EXPECT_EQ(form->realNameInput()->getText(), "Zhao");

    // A server that stays silent: 35 s later input is back, with the prompt.
    form->confirmMenuCallBack();
    ASSERT_TRUE(requestAt(peer));
    // After 34 seconds the form must still be waiting; another 1.1 makes 35.1, just past the
    // limit. Testing both sides shows that the wait ends neither early nor late.
    world.session.advance(34);
    EXPECT_TRUE(form->waiting());
    EXPECT_FALSE(inputOn());
    world.session.advance(1.1f);
    EXPECT_FALSE(form->waiting());
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(promptText(form), shell::stringsText("Disconect"));
}

TEST_F(ClaimForm, AScreenWithdrawsItsCallbacksOnlyWhileTheyAreItsOwn) {
    signIn();
    world.run(eng::Scene::create());
    auto* running = eng::Director::getInstance()->getRunningScene();
    auto* dialog = SignIn::create();
    running->addChild(dialog);
    // The dialog's own query has to be over first, so that the one answer counted below belongs to
    // the request made by this test.
    ASSERT_TRUE(stepUntil([&] { return !dialog->waiting(); }));
    ASSERT_TRUE(transportFree());
    // Another screen takes the callbacks; the dialog goes afterwards.
    int answers = 0;
    auto* lobby = LobbyEngine::getInstance();
    // From here on the callback belongs to someone else. If the dialog cleared it on leaving
    // without looking whose it is, the answer would not be counted and the wait below would fail.
    lobby->registUserServiceCallback([&](CMD_GP_UserServiceRsp) { ++answers; });
    dialog->removeFromParent();
    CMD_GP_QueryCheckIn req;
    req.userId = lobby->getUserId();
    lobby->getPasswordUniCode(req.password.data);
    ASSERT_TRUE(lobby->queryCheckIn(req, LobbyAddress::host(), LobbyAddress::port()));
    ASSERT_TRUE(stepUntil([&] { return answers == 1; }));
    ASSERT_TRUE(transportFree());
    // The lambda refers to a local variable and the lobby engine outlives this test, so the
    // callback has to be taken out before the function returns.
    lobby->registUserServiceCallback({});
}

}  // namespace
