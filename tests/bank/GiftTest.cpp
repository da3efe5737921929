// Gifts of gold against the local lobby server, whose accounts have user ids
// apart from their game ids: the look-up by the whole typed game id, the
// receiver confirmation, the gift, refusals, the input checks and a
// connection lost while a gift is out.
#include "BankFixture.h"
#include "Protocol/RecordCodec.h"

namespace {

using namespace banktest;

// A gift runs from the gift panel through the look-up to the confirmation, and from there to the
// server's answer in the bank's prompt. The helpers each cover one stretch of that path, and the
// tests compare what the dialogs show with what the server's accounts hold.
class Gift : public BankFixture {
protected:
    // The base set-up comes first because the accounts are used right after it. The receiver is
    // read again at the end, since the copy taken at creation still has the game id from before
    // the renumbering. The decoy is used by user id alone and needs no second read.
    void SetUp() override {
        BankFixture::SetUp();
        receiver_ = accounts.findOrCreateVisitor("receiver-machine", "Receiver", "x");
        // Ten digits: a look-up cut to six would find the decoy.
        ASSERT_TRUE(accounts.renumberGameId(receiver_.userId, 1234567890));
        decoy_ = accounts.findOrCreateVisitor("decoy-machine", "Decoy", "y");
        // 123456 is the first six digits of the receiver's 1234567890.
        ASSERT_TRUE(accounts.renumberGameId(decoy_.userId, 123456));
        receiver_ = *accounts.findByUserId(receiver_.userId);
    }
    // Leaves the bank on its gift panel, or returns null when the bank did not open, which callers
    // assert on. The second amount is the gold in the bank: a gift of 12000 leaves 18000 of the
    // 30000.
    BankClass* open() {
        giver_ = signIn(kBankPassword, 50000, 30000);
        bar_ = openHall();
        BankClass* bank = openBank(bar_);
        if (bank) {
            bank->giveShow();
        }
        return bank;
    }
    void fill(BankClass* bank, const std::string& amount, const std::string& gameId) {
        GiveClass* panel = bank->giftPanel();
        // The amount goes in through the panel's text change handler, as an edit would, while the
        // game id is set straight on its box.
        panel->editBoxTextChanged(panel->amountBox(), amount);
        panel->gameIdBox()->setText(gameId);
    }
    FrienInformation* confirmation(BankClass* bank) {
        return dynamic_cast<FrienInformation*>(bank->getChildByTag(BankClass::kTagConfirm));
    }
    // Two prompts must be kept apart: the server's answers appear on the bank, the panel's own
    // input checks on the gift panel.
    eng::Node* bankPrompt(BankClass* bank) { return bank->getChildByTag(BankClass::kTagPrompt); }
    eng::Node* giftPrompt(BankClass* bank) {
        return bank->giftPanel()->getChildByTag(GiveClass::kTagPrompt);
    }
    // Gives `amount` to the receiver up to the confirmation.
    FrienInformation* lookUp(BankClass* bank, const std::string& amount) {
        fill(bank, amount, std::to_string(receiver_.gameId));
        bank->giftPanel()->onTransferClick();
        // EXPECT is used because ASSERT cannot return from a function with a result. On failure
        // the caller gets null and must assert on it.
        EXPECT_TRUE(settled([&] { return confirmation(bank) != nullptr; }));
        return confirmation(bank);
    }
    // A prompt still open from an earlier answer would end this wait at once, so tests remove it
    // before sending again.
    bool answered(BankClass* bank) {
        return settled([&] { return bankPrompt(bank) != nullptr; });
    }
    std::string shown(BankClass* bank, int tag) {
        return dynamic_cast<eng::Label*>(bank->frame()->getChildByTag(tag))->getString();
    }
    // Looks for a label with exactly this text among the direct children of the confirmation's
    // frame; a label nested deeper is not found.
    static bool confirmationShows(FrienInformation* c, const std::string& text) {
        for (eng::Node* child : c->getChildByTag(FrienInformation::kTagFrame)->getChildren()) {
            if (auto* l = dynamic_cast<eng::Label*>(child); l && l->getString() == text) {
                return true;
            }
        }
        return false;
    }
    // Decodes the request the engine holds in the slot of `op`, which lets a test check the fields
    // that went out. R must be the record type that belongs to that operation.
    template <typename R>
    static R sent(int op) {
        const auto bytes = LobbyEngine::getInstance()->getRequestSlot(op);
        return rec::decode<R>(bytes.data(), bytes.size());
    }
    // Asks the server's accounts afresh, because the Account members of the fixture are copies
    // that do not follow later changes.
    int64_t bankGoldOf(const kovi::server::Account& a) {
        return accounts.findByUserId(a.userId)->bankGold;
    }

    kovi::server::Account giver_, receiver_, decoy_;
    BottomFunction* bar_ = nullptr;
};

TEST_F(Gift, AConfirmedGiftReachesThePlayerWhoseWholeGameIdWasTyped) {
    // With equal ids the test could not tell a look-up by game id from one by user id.
    ASSERT_NE(receiver_.userId, receiver_.gameId);
    BankClass* bank = open();
    ASSERT_NE(bank, nullptr);
    FrienInformation* confirm = lookUp(bank, "12000");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->getLocalZOrder(), 6);
    EXPECT_EQ(sent<CMD_GP_QueryUserInfoRequest>(LOBBY_OP_QUERY_TRANSFER_USER_INFO).gameId.toUtf8(),
              "1234567890");
    // Named by the typed game id and the answer's nickname.
    EXPECT_EQ(SingleClass::singleClass()->transferTargetId, 1234567890u);
    EXPECT_TRUE(confirmationShows(confirm, "1234567890"));
    EXPECT_TRUE(confirmationShows(confirm, "Receiver"));
    EXPECT_TRUE(confirmationShows(confirm, "1,2000"));
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(bank->giftPanel()->getChildByTag(GiveClass::kTagSpinner), nullptr);

    confirm->onGiveGoldBtn();
    EXPECT_FALSE(inputOn());
    ASSERT_TRUE(answered(bank));
    EXPECT_EQ(promptText(bankPrompt(bank)), "The gift is sent.");
    EXPECT_EQ(confirmation(bank), nullptr);
    EXPECT_EQ(bank->depositTabShown(), 0);
    // 30000 less 12000 leaves 18000. The receiver gains the same 12000 and the decoy nothing.
    EXPECT_EQ(bankGoldOf(giver_), 18000);
    EXPECT_EQ(bankGoldOf(receiver_), 12000);
    EXPECT_EQ(bankGoldOf(decoy_), 0);
    EXPECT_EQ(shown(bank, BankClass::kTagBankValue), "1,8000");
    const auto gift = sent<CMD_GP_UserTransferScore>(LOBBY_OP_TRANSFER);
    // The giver is named by user id but the receiver by the typed game id, and the password
    // travels as its digest.
    EXPECT_EQ(gift.userId, giver_.userId);
    EXPECT_EQ(gift.gameId.toUtf8(), "1234567890");
    EXPECT_EQ(gift.score, 12000);
    EXPECT_EQ(gift.bankPassword, passwordDigest(kBankPassword));
    // The gift panel keeps its texts.
    EXPECT_EQ(bank->giftPanel()->rawAmount(), "12000");
}

TEST_F(Gift, RefusalsCloseTheConfirmationAndCancelSendsNothing) {
    BankClass* bank = open();
    ASSERT_NE(bank, nullptr);
    // An id nobody has: the server's text in the bank's prompt.
    fill(bank, "100", "99");
    // 99 passes the panel's checks, so the look-up is sent and it is the server that refuses.
    bank->giftPanel()->onTransferClick();
    ASSERT_TRUE(answered(bank));
    EXPECT_EQ(promptText(bankPrompt(bank)), "No player has this id.");
    EXPECT_EQ(bank->giftPanel()->getChildByTag(GiveClass::kTagSpinner), nullptr);
    bank->removeChildByTag(BankClass::kTagPrompt);

    FrienInformation* confirm = lookUp(bank, "1000");
    ASSERT_NE(confirm, nullptr);
    // Closing the confirmation drops the gift: a frame later the dialog is gone and no operation
    // is pending.
    confirm->FriendInforCloseBtn();
    step();
    EXPECT_EQ(confirmation(bank), nullptr);
    EXPECT_EQ(LobbyEngine::getInstance()->getPendingOp(), LOBBY_OP_NONE);

    // The bank emptied elsewhere: the gift is refused, the confirmation closes.
    confirm = lookUp(bank, "1000");
    ASSERT_NE(confirm, nullptr);
    // Changed on the server after the look-up, so the client still counts on 30000 and lets the
    // gift go out.
    accounts.update(giver_.userId, [](kovi::server::Account& a) {
        a.bankGold = 0;
        return true;
    });
    confirm->onGiveGoldBtn();
    ASSERT_TRUE(answered(bank));
    EXPECT_EQ(promptText(bankPrompt(bank)), "Not enough gold in the bank.");
    EXPECT_EQ(confirmation(bank), nullptr);
    // A refusal does not touch the shown balance: it stays at 30000 although the server now holds
    // 0.
    EXPECT_EQ(shown(bank, BankClass::kTagBankValue), "3,0000");
    EXPECT_EQ(bankGoldOf(receiver_), 0);
}

TEST_F(Gift, AmountsAndGameIdsAreCheckedBeforeTheLookUp) {
    BankClass* bank = open();
    ASSERT_NE(bank, nullptr);
    // The amounts are tried against a bank gold of 30000, so 30001 is one too many. The
    // twenty-digit amount does not fit 64 bits and must still count as too large instead of
    // wrapping round. Game ids are bounded by 32 bits: 4294967296 is one past the largest.
    struct Case {
        const char* amount;
        const char* gameId;
        const char* key;
        bool login;  // a key of "fonts/loginStr.xml", else of "fonts/strings.xml"
    } cases[] = {
        {"", "", "bankGoldNull", true},
        {"", "123", "bankGoldNull", true},
        {"100", "", "bankGameId", true},
        {"0", "123", "smallBank", false},
        {"-5", "123", "smallBank", false},
        {"1-2", "123", "smallBank", false},
        {"30001", "123", "largedep", false},
        {"99999999999999999999", "123", "largedep", false},
        {"100", "12345678901", GiveClass::kWrongGameIdKey, true},
        {"100", "4294967296", GiveClass::kWrongGameIdKey, true},
        {"100", "12a", GiveClass::kWrongGameIdKey, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.amount + "' to '" + c.gameId + "'");
        fill(bank, c.amount, c.gameId);
        bank->giftPanel()->onTransferClick();
        EXPECT_EQ(promptText(giftPrompt(bank)),
                  c.login ? bank::loginText(c.key) : bank::stringsText(c.key));
        // Checked on both levels: the bank has no request waiting its turn, and the engine has
        // none under way.
        EXPECT_EQ(bank->pendingRequest(), BankClass::Request::None);
        EXPECT_EQ(LobbyEngine::getInstance()->getPendingOp(), LOBBY_OP_NONE);
        EXPECT_TRUE(inputOn());
        bank->giftPanel()->removeChildByTag(GiveClass::kTagPrompt);
    }
    // The whole bank gold and the largest game id pass and are sent whole.
    fill(bank, "30000", "4294967295");
    bank->giftPanel()->onTransferClick();
    // Nobody holds this game id, so the look-up ends in the bank's prompt and not in a
    // confirmation. The request slot can still be read afterwards.
    ASSERT_TRUE(answered(bank));
    EXPECT_EQ(sent<CMD_GP_QueryUserInfoRequest>(LOBBY_OP_QUERY_TRANSFER_USER_INFO).gameId.toUtf8(),
              "4294967295");
}

TEST_F(Gift, ALongNicknameReachesTheConfirmationWholeAndIsCutThere) {
    std::string wide;
    for (int i = 0; i < 31; ++i) {
        wide += "\xC3\xA4";  // 31 non-ASCII characters: the whole field
    }
    // Renamed before the look-up, whose answer brings the nickname to the client.
    accounts.update(receiver_.userId, [&](kovi::server::Account& a) {
        a.nickName = wide;
        return true;
    });
    BankClass* bank = open();
    ASSERT_NE(bank, nullptr);
    FrienInformation* confirm = lookUp(bank, "100");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(SingleClass::singleClass()->transferTargetNick, wide);
    // Each of these characters takes two bytes, so 40 bytes are 20 whole characters.
    EXPECT_TRUE(confirmationShows(confirm, wide.substr(0, 40) + "..."));

    // The limit counts characters, not bytes: 26 for a pure ASCII name, 20 once a non-ASCII
    // character is in it. So 26 letters stay whole and 27 are cut to 26, while one wide character
    // with 20 letters makes 21 and loses the last letter.
    struct Case {
        std::string nick;
        std::string shown;
    } cases[] = {
        {std::string(27, 'a'), std::string(26, 'a') + "..."},
        {std::string(26, 'a'), std::string(26, 'a')},
        {wide.substr(0, 42), wide.substr(0, 40) + "..."},
        {"\xC3\xA4" + std::string(20, 'b'), "\xC3\xA4" + std::string(19, 'b') + "..."},
        {wide.substr(0, 40), wide.substr(0, 40)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrienInformation::shownNickname(c.nick), c.shown) << c.nick;
    }
}

// The gift goes to a peer that closes without answering.
TEST_F(Gift, AConnectionLostDuringAGiftAllowsNoSecondPressAndRefreshesFirst) {
    BankClass* bank = open();
    ASSERT_NE(bank, nullptr);
    FrienInformation* confirm = lookUp(bank, "12000");
    ASSERT_NE(confirm, nullptr);
    kovitest::ScriptedPeer peer;
    // Switched after the look-up, so the real lobby answers that and the gift alone goes to the
    // peer.
    LobbyAddress::set("127.0.0.1", peer.port());
    confirm->onGiveGoldBtn();
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(peer.expectValidation());
    // The peer has received the gift before it closes, so the client cannot know whether it was
    // carried out. Hence the text for an unknown outcome and the stale balances.
    ASSERT_TRUE(peer.recvPacket());
    peer.close();
    ASSERT_TRUE(stepUntil([&] { return bankPrompt(bank) != nullptr; }));
    EXPECT_EQ(promptText(bankPrompt(bank)), bank::loginText(bank::kGiftUnknownKey));
    EXPECT_EQ(confirmation(bank), nullptr);
    EXPECT_TRUE(bank->balancesStale());
    EXPECT_TRUE(inputOn());
    bank->removeChildByTag(BankClass::kTagPrompt);
    ASSERT_TRUE(transportFree());

    // Say the gift went through after all; the next give first asks the bank.
    accounts.update(giver_.userId, [](kovi::server::Account& a) {
        // 18000 is what remains of 30000 if the gift of 12000 was booked.
        a.bankGold = 18000;
        return true;
    });
    LobbyAddress::set("127.0.0.1", port);
    // The panel still holds the amount and game id from the look-up, so one press is enough. The
    // refresh runs first and the look-up follows by itself; 12000 still fits into 18000, and the
    // confirmation opens.
    bank->giftPanel()->onTransferClick();
    EXPECT_EQ(bank->pendingRequest(), BankClass::Request::Refresh);
    ASSERT_TRUE(settled([&] { return confirmation(bank) != nullptr; }));
    EXPECT_FALSE(bank->balancesStale());
    EXPECT_EQ(shown(bank, BankClass::kTagBankValue), "1,8000");
    // The update above changed the giver alone, and the new confirmation has not been accepted, so
    // no gold has reached the receiver.
    EXPECT_EQ(bankGoldOf(receiver_), 0);
}

}  // namespace
