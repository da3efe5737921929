// The local lobby's own rules, as a real server would answer them: the daily
// sign-in's day, the prize prices, the trumpet's sender, the banks that the
// default visitor password does not open, and the slowing of wrong passwords.
#include <string>
#include <vector>

#include "LobbyFixture.h"
#include "engine/Clock.h"
#include "engine/Log.h"

namespace {

using kovi::server::Account;
using kovi::server::LobbyService;

// Drives the fixture's client over a real connection and, between requests, edits the server's
// account store directly to set days, gold and passwords. Every request is followed by a wait
// (answer(), signIn() or refusedSignIn()) that pumps the main-thread queue until a callback has
// recorded the result and the transport is free again. One client plays several visitors in turn,
// so getUserId() names whoever signed in last and has to be read before the next sign-in. Expected
// values are then checked both in the answer and in the store.
class LobbyRules : public LobbyFixture {
protected:
    // Signs a new visitor in and gives it a bank password of its own.
    uint32_t visitorWithOwnPassword(const char* machine, const char* password) {
        // EXPECT, since ASSERT cannot be used in a function that returns a value: a failure is
        // recorded and the helper goes on.
        EXPECT_TRUE(signIn(machine));
        const uint32_t id = lobby.getUserId();
        accounts.update(id, [&](Account& a) {
            // One digest for both passwords, so the same value signs the visitor in and opens its
            // bank.
            a.password = a.bankPassword = passwordDigest(password).toUtf8();
            return true;
        });
        // The client still holds the digest it signed in with; without this, signInDigest() would
        // give the old one to the requests that follow.
        const Digest16 d = passwordDigest(password);
        lobby.setPasswordUniCode(d.data);
        return id;
    }
    // A refused sign-in ends with the server's close: wait for it.
    std::string refusedSignIn(const char* machine, const Digest16& digest) {
        // Counted before the request goes out: the close may arrive while signIn() is still
        // pumping, and a later count would wait for a second one.
        const size_t before = discs.size();
        if (signIn(machine, digest)) {
            // Matches no refusal text, so an unexpected sign-in shows up plainly in the caller's
            // comparison.
            return "accepted";
        }
        pump([&] { return discs.size() > before; });
        transportFree();
        return logons.back().refusalText();
    }
};

TEST_F(LobbyRules, SignInAnswersTheDayToClaimThenTheDayClaimed) {
    constexpr int64_t kToday = 20000;
    // A fixed day keeps the cases independent of the real date and of a midnight passing during
    // the test.
    service->setToday([] { return kToday; });
    struct Case {
        const char* series;
        uint16_t done;     // days in the series so far
        int64_t lastDay;   // of the last claim
        uint16_t day;      // answered before the claim, flag clear
        uint16_t claimed;  // answered after it, flag set
    };
    // A claim made yesterday continues the series: 3 days done and last day 19999 give day 4. A
    // claim made today answers the day already done, still 4. A gap (19998) or a full week of 7
    // starts again at day 1.
    const Case cases[] = {
        {"new", 0, -1, 1, 1},
        {"running", 3, kToday - 1, 4, 4},
        {"claimed today", 4, kToday, 4, 4},
        {"broken by a missed day", 3, kToday - 2, 1, 1},
        {"a finished week", 7, kToday - 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.series);
        // The series name doubles as the machine id, so each case gets an account of its own.
        ASSERT_TRUE(signIn(c.series));
        const uint32_t me = lobby.getUserId();
        accounts.update(me, [&](Account& a) {
            a.checkInDays = c.done;
            a.lastCheckInDay = c.lastDay;
            return true;
        });
        // value() throws if the account is missing, so the sums below cannot start from an empty
        // optional.
        const int64_t gold = accounts.gold(me).value();
        CMD_GP_QueryCheckIn query;
        query.userId = me;
        query.password = signInDigest();
        CMD_GP_WriteCheckIn claim;
        claim.userId = me;
        claim.password = query.password;
        const bool claimedAlready = c.lastDay == kToday;

        ASSERT_TRUE(lobby.queryCheckIn(query, "127.0.0.1", port));
        auto rsp = answer();
        ASSERT_TRUE(rsp);
        ASSERT_EQ(rsp->kind, USER_SERVICE_CHECK_IN_INFO);
        // The flag is the first byte and the day the two bytes right after it.
        EXPECT_EQ(rsp->reader().u8(0), claimedAlready ? 1 : 0);
        EXPECT_EQ(rsp->reader().u16(1), c.day);

        ASSERT_TRUE(lobby.writeCheckIn(claim, "127.0.0.1", port));
        rsp = answer();
        ASSERT_TRUE(rsp);
        EXPECT_EQ(rsp->reader().i32(2), claimedAlready ? 1 : 0);
        // The reward grows with the day: claiming day 4 pays four times kCheckInReward, day 1 pays
        // it once, and a second claim on the same day pays nothing.
        const int64_t reward = claimedAlready ? 0 : LobbyService::kCheckInReward * c.claimed;
        EXPECT_EQ(accounts.gold(me), gold + reward);

        // After the claim the answer is the day just claimed, not the next one: "running" still
        // reads 4, now with the flag set.
        ASSERT_TRUE(lobby.queryCheckIn(query, "127.0.0.1", port));
        rsp = answer();
        ASSERT_TRUE(rsp);
        EXPECT_EQ(rsp->reader().u8(0), 1);
        EXPECT_EQ(rsp->reader().u16(1), c.claimed);
    }
}

TEST_F(LobbyRules, APrizeIsPaidFromTheBankAtTheShopsPrice) {
    // A password of its own is needed here, as the default one opens no bank.
    const uint32_t me = visitorWithOwnPassword("shopper", "shop-pw");
    // Prize id 1 in the request is entry 0 of the table.
    const int64_t price = LobbyService::kPrizes[0].cost;
    accounts.update(me, [&](Account& a) {
        a.gold = 100 * price;  // carried gold buys nothing
        a.bankGold = price - 1;
        return true;
    });
    CMD_GP_ExchangeShop req;
    req.awardId = 1;
    req.userId = me;
    req.password = signInDigest();
    ASSERT_TRUE(lobby.exchangeShop(req, "127.0.0.1", port));
    auto rsp = answer();
    ASSERT_TRUE(rsp);
    EXPECT_EQ(rsp->kind, USER_SERVICE_INSURE_FAILURE);
    // The price is spelled out in this text, so a new price in the table needs a new text here.
    EXPECT_EQ(rsp->message(50), "Too little bank gold: the prize costs 100000.");
    EXPECT_EQ(accounts.gold(me), 100 * price);
    EXPECT_EQ(accounts.findByUserId(me)->bankGold, price - 1);
    EXPECT_TRUE(accounts.prizeRecords(me).empty());

    // The same request again with one more gold in the bank: 100000 is just enough and leaves 0,
    // while the carried gold stays untouched.
    accounts.update(me, [&](Account& a) {
        a.bankGold = price;
        return true;
    });
    ASSERT_TRUE(lobby.exchangeShop(req, "127.0.0.1", port));
    rsp = answer();
    ASSERT_TRUE(rsp);
    EXPECT_EQ(rsp->kind, USER_SERVICE_EXCHANGE_SHOP);
    EXPECT_EQ(accounts.findByUserId(me)->bankGold, 0);
    EXPECT_EQ(accounts.gold(me), 100 * price);
    ASSERT_EQ(accounts.prizeRecords(me).size(), 1u);
    EXPECT_EQ(accounts.prizeRecords(me)[0].prizeName, "10 yuan phone credit");
}

TEST_F(LobbyRules, ATrumpetGoesOutUnderTheSendersOwnNickname) {
    std::vector<CMD_GP_SendTrumpet> sent;
    // Runs in the server's loop; the vector is read only once the answer has come.
    service->onTrumpet = [&](const CMD_GP_SendTrumpet& t) { sent.push_back(t); };
    ASSERT_TRUE(signIn("victim"));
    const uint32_t victim = lobby.getUserId();
    accounts.update(victim, [](Account& a) {
        a.nickName = "Famous";
        return true;
    });
    ASSERT_TRUE(signIn("sender"));
    const uint32_t me = lobby.getUserId();
    accounts.update(me, [](Account& a) {
        a.nickName = "Plain";
        return true;
    });

    // The borrowed nickname travels with the sender's own id and password, so the request is
    // accepted and only the name is in question.
    CMD_GP_SendTrumpet req;
    req.userId = me;
    req.nickName = Name16::fromUtf8("Famous");
    req.password = signInDigest();
    req.message = UINT16_STRING<128>::fromUtf8("Free gold for all!");
    ASSERT_TRUE(lobby.sendTrumpet(req, "127.0.0.1", port));
    const auto rsp = answer();
    ASSERT_TRUE(rsp);
    EXPECT_EQ(rsp->kind, USER_SERVICE_OPERATE_SUCCESS);
    ASSERT_EQ(sent.size(), 1u);  // the server's loop ran it before answering
    EXPECT_EQ(sent[0].nickName.toUtf8(), "Plain");
    EXPECT_EQ(sent[0].userId, me);
    EXPECT_EQ(sent[0].message.toUtf8(), "Free gold for all!");
}

// Every new visitor signs in with the same default password: it must not open
// anyone's bank, whoever sends it.
TEST_F(LobbyRules, TheDefaultVisitorPasswordOpensNoBank) {
    // The receiver signs in first, so that its game id is known and the client ends up as the
    // saver.
    ASSERT_TRUE(signIn("receiver"));
    const uint32_t receiverGameId = lobby.getGameId();
    ASSERT_TRUE(signIn("saver"));
    const uint32_t saver = lobby.getUserId();
    accounts.update(saver, [](Account& a) {
        // As much as the requests below ask for, so a refusal cannot be due to too little gold.
        a.bankGold = 5000;
        return true;
    });
    const Digest16 byDefault = defaultVisitorPasswordDigest();

    CMD_GP_QueryInsureInfo query;
    query.userId = saver;
    query.bankPassword = byDefault;
    CMD_GP_UserTakeScore take;
    take.userId = saver;
    take.score = 5000;
    take.bankPassword = byDefault;
    CMD_GP_UserTransferScore gift;
    gift.userId = saver;
    gift.score = 5000;
    gift.bankPassword = byDefault;
    gift.gameId = Name16::fromUtf8(std::to_string(receiverGameId));
    const std::vector<std::pair<const char*, std::function<bool()>>> requests = {
        {"query", [&] { return lobby.queryUserInsureInfo(query, "127.0.0.1", port); }},
        {"withdrawal", [&] { return lobby.takeScore(take, "127.0.0.1", port); }},
        {"gift", [&] { return lobby.transfer(gift, "127.0.0.1", port); }},
    };
    for (const auto& [what, send] : requests) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(send());
        const auto rsp = answer();
        ASSERT_TRUE(rsp);
        EXPECT_EQ(rsp->kind, USER_SERVICE_INSURE_FAILURE);
        EXPECT_EQ(rsp->message(50), "Please set a bank password of your own first.");
    }
    // The balances show that no request moved gold before it was refused.
    EXPECT_EQ(accounts.findByUserId(saver)->bankGold, 5000);
    EXPECT_EQ(accounts.findByGameId(receiverGameId)->bankGold, 0);
    EXPECT_EQ(accounts.gold(saver), kovi::server::AccountStore::kStartGold);
}

TEST_F(LobbyRules, WrongPasswordsSlowTheNextTriesOfThatAccountOnly) {
    eng::ManualClock clock(std::chrono::hours(1));
    const eng::ScopedClock scoped(clock);
    // The server's loop reads this clock: it stops before the clock goes.
    struct StopFirst {
        kovi::server::Server& server;
        ~StopFirst() { server.stop(); }
    } stopFirst{server};
    std::vector<std::string> warnings;
    eng::setLogSink([&](eng::LogLevel level, const std::string& tag, const std::string& text) {
        if (level == eng::LogLevel::Warn && tag == "logon-guard") {
            warnings.push_back(text);
        }
    });
    ASSERT_TRUE(signIn("guarded"));
    const uint32_t me = lobby.getUserId();
    ASSERT_TRUE(signIn("bystander"));
    const Digest16 wrong = passwordDigest("guess");
    const Digest16 right = defaultVisitorPasswordDigest();

    // The first three wrong tries are all checked and get the plain refusal; the third one starts
    // the delay.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(refusedSignIn("guarded", wrong), "The visitor password is wrong.");
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "user " + std::to_string(me) +
                               ": 3 wrong sign-in passwords in a row (visitor sign-in), next try "
                               "checked in 1 s");
    // Even the right password waits; others sign in as ever.
    EXPECT_EQ(refusedSignIn("guarded", right), "Too many wrong passwords: try again in 1 s.");
    // It comes from the same loopback address, so the delay must hang on the account.
    EXPECT_TRUE(signIn("bystander"));

    // One second on, a single try is checked. It is the fourth wrong one and starts a delay of 2
    // s, so the right password is turned away after 1 s and accepted after 2. Tries turned away
    // meanwhile do not lengthen the wait.
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(refusedSignIn("guarded", wrong), "The visitor password is wrong.");
    clock.advance(std::chrono::seconds(1));  // the delay has doubled
    EXPECT_EQ(refusedSignIn("guarded", right), "Too many wrong passwords: try again in 1 s.");
    clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(signIn("guarded", right));
    // The right password cleared the count.
    EXPECT_EQ(refusedSignIn("guarded", wrong), "The visitor password is wrong.");
    // One warning each for the third and fourth wrong tries; the tries turned away and the first
    // wrong one after the reset add none.
    EXPECT_EQ(warnings.size(), 2u);

    // The bank password counts apart: its wrong tries slow the bank only.
    const uint32_t saver = visitorWithOwnPassword("saver", "saver-pw");
    CMD_GP_QueryInsureInfo query;
    query.userId = saver;
    query.bankPassword = wrong;
    // Takes `query` by reference, so changing its password below changes what is sent.
    auto bankAnswer = [&] {
        EXPECT_TRUE(lobby.queryUserInsureInfo(query, "127.0.0.1", port));
        const auto rsp = answer();
        return rsp ? rsp->message(50) : std::string("<none>");
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bankAnswer(), "The bank password is wrong.");
    }
    query.bankPassword = passwordDigest("saver-pw");
    EXPECT_EQ(bankAnswer(), "Too many wrong passwords: try again in 1 s.");
    // The clock has not moved: the bank still refuses this same password while the sign-in takes
    // it.
    EXPECT_TRUE(signIn("saver", passwordDigest("saver-pw")));
    clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(lobby.queryUserInsureInfo(query, "127.0.0.1", port));
    const auto info = answer();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, USER_SERVICE_INSURE_INFO);
    // The sink refers to the local `warnings`, so it is replaced before that vector goes.
    eng::setLogSink({});
}

}  // namespace
