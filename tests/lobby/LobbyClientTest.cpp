// The lobby client against the local lobby server over real TCP.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <span>

#include "LobbyFixture.h"
#include "MD5.h"

namespace {

using Fixture = LobbyFixture;

// Unknown values are reported as -1 or all bits set, which keeps them apart from a real balance of
// 0.
TEST_F(Fixture, NothingIsKnownBeforeASignIn) {
    EXPECT_EQ(lobby.getScore(), -1);
    EXPECT_EQ(lobby.getInsureScore(), -1);
    EXPECT_EQ(lobby.getFaceId(), 0xFFFF);
    EXPECT_EQ(lobby.getUserId(), 0xFFFFFFFFu);
    EXPECT_EQ(lobby.getGameId(), 0xFFFFFFFFu);
    uint16_t nick[32];
    // Filled with nonzero bytes, so the zero checked below must be written by getNickName itself,
    // even with no name to give.
    std::memset(nick, 0xFF, sizeof nick);
    lobby.getNickName(nick);
    EXPECT_EQ(nick[0], 0);
    EXPECT_EQ(lobby.getLobbyState(), LobbyEngine::LOBBY_IDLE);
}

// Follows one sign-in to its end: the result, the values the client keeps from it, the room list,
// and the return to idle. The account is looked up in the server's store, so the ids are compared
// with what the server really holds.
TEST_F(Fixture, VisitorSignInListsRoomsThenEndsTheConnection) {
    ASSERT_TRUE(signIn("machine-A"));
    ASSERT_EQ(logons.size(), 1u);
    ASSERT_TRUE(logons[0].accepted());
    const auto ok = logons[0].success();
    const auto account = accounts.findByMachineId("machine-A");
    ASSERT_TRUE(account);
    EXPECT_EQ(ok.userId, account->userId);
    EXPECT_EQ(lobby.getUserId(), account->userId);
    EXPECT_EQ(lobby.getGameId(), account->gameId);
    EXPECT_EQ(lobby.getScore(), kovi::server::AccountStore::kStartGold);
    uint16_t nick[32];
    lobby.getNickName(nick);
    EXPECT_EQ(kovi::utf16ToUtf8(nick, 32), "test-phone");

    // The room list came before the end of lists, on the same connection.
    EXPECT_EQ(roomLists, std::vector<int>{3});
    EXPECT_EQ(listsDone, 1);
    EXPECT_EQ(lobby.getLobbyState(), LobbyEngine::LOBBY_IDLE);
    EXPECT_TRUE(discs.empty()) << "a connection the client ends is not reported";

    tagGameServer room;
    // The last argument counts from 0 among rooms of that kind only. There is one room of kind
    // 109, so index 1 finds none.
    ASSERT_TRUE(lobby.getRoomByKind(room, 109, 0));  // behind rooms of other kinds
    EXPECT_EQ(room.port, 9109);
    EXPECT_EQ(room.address.toUtf8(), "127.0.0.9");
    EXPECT_FALSE(lobby.getRoomByKind(room, 109, 1));
    // getRoomInfo counts over the whole list instead. Three rooms were listed, so 3 is the first
    // index past the end, and a negative index is refused too.
    EXPECT_FALSE(lobby.getRoomInfo(room, 3));
    EXPECT_FALSE(lobby.getRoomInfo(room, -1));
    ASSERT_TRUE(lobby.getRoomInfo(room, 0));
    EXPECT_EQ(room.kindId, 110);

    // The same machine comes back to the same account.
    ASSERT_TRUE(signIn("machine-A"));
    EXPECT_EQ(accounts.size(), 1u);
}

// Refuses every sign-in and closes only when told, so the test sees the
// transport still held after the refusal.
class SlowClosingService final : public kovi::server::Service {
public:
    const char* name() const override { return "slow-close"; }
    // Whatever arrives is answered with the refusal. The connection is not closed here, which
    // leaves the client waiting with its transport still held.
    bool onPacket(kovi::server::Connection& c, uint16_t, uint16_t,
                  std::span<const uint8_t>) override {
        LobbyLogonFailure no;
        no.message = UINT16_STRING<128>::fromUtf8("go away");
        const auto bytes = rec::encodeWithText(no, LobbyLogonFailure::TEXT_OFFSET, no.message);
        c.send(MDM_MB_LOGON, SUB_MB_LOGON_FAILURE, bytes);
        return true;
    }
    // The close happens in the server's own tick and not in the test's code, which only sets the
    // flag.
    void onTick(std::chrono::steady_clock::time_point) override {
        if (closeNow) {
            for (auto* c : server->connectionsOf(this)) {
                c->closeAfterSend();
            }
        }
    }
    // Must be set before closeNow, since the tick uses it without a check.
    kovi::server::Server* server = nullptr;
    // Atomic because the test sets it while the running server reads it.
    std::atomic<bool> closeNow{false};
};

// Separates two events that usually come close together: the refusal, which makes the client idle,
// and the server's close, which frees the transport. Between them the client is idle and still
// cannot start a request.
TEST_F(Fixture, RefusalIsPostedAtOnceAndTheServersCloseFollows) {
    // Declared before the server that uses it, so it is destroyed after that server.
    SlowClosingService slow;
    kovi::server::Server other;
    slow.server = &other;
    std::string error;
    // Port 0 lets the system pick a free port, and the return value is the port it picked.
    const int slowPort = other.listen("127.0.0.1", 0, &slow, &error);
    ASSERT_GT(slowPort, 0) << error;
    other.start();

    CMD_MB_LogonOtherPlatform req;
    fillVisitorLogonRequest(req, "phone", "u", "m", 0, defaultVisitorPasswordDigest());
    ASSERT_TRUE(lobby.vistorRegist(req, "127.0.0.1", static_cast<unsigned short>(slowPort)));
    ASSERT_TRUE(pump([&] { return !logons.empty(); }));
    EXPECT_FALSE(logons[0].accepted());
    EXPECT_EQ(logons[0].refusalText(), "go away");
    EXPECT_EQ(lobby.getLobbyState(), LobbyEngine::LOBBY_IDLE);
    EXPECT_TRUE(discs.empty());

    // Idle, but the transport is held until the server closes: refused.
    CMD_GP_QueryCheckIn q;
    // This goes to the fixture's ordinary server, not the slow one, so only the held transport can
    // be the reason for the refusal.
    EXPECT_FALSE(lobby.queryCheckIn(q, "127.0.0.1", port));
    EXPECT_EQ(lobby.getPendingOp(), LOBBY_OP_NONE);

    slow.closeNow = true;
    ASSERT_TRUE(pump([&] { return !discs.empty(); }));
    EXPECT_EQ(discs[0], DISC_REASON_SERVER_CLOSED);
    // A new request needs the transport itself, so the test makes sure it is free and does not
    // rely on the disconnect notice alone.
    ASSERT_TRUE(transportFree());
    // The same request that was refused above is now taken.
    EXPECT_TRUE(lobby.queryCheckIn(q, "127.0.0.1", port));
    ASSERT_TRUE(answer());
    other.stop();
}

TEST_F(Fixture, WrongVisitorPasswordIsRefusedWithTheServersText) {
    ASSERT_TRUE(signIn("machine-B"));  // the account exists with the default digest
    ASSERT_FALSE(signIn("machine-B", passwordDigest("not-it")));
    // The results add up over the test: index 0 is the accepted sign-in, index 1 the refused one.
    ASSERT_EQ(logons.size(), 2u);
    EXPECT_FALSE(logons[1].accepted());
    EXPECT_EQ(logons[1].refusalText(), "The visitor password is wrong.");
}

TEST_F(Fixture, ARequestWhileTheTransportIsHeldIsRefused) {
    ASSERT_TRUE(signIn("machine-C"));
    // Someone else (a game room) holds the transport.
    struct Other final : NetEngineDelegate {
        void onServerConnected() override {}
        void onServerDisconnected(ENUM_DISC_REASON) override {}
        // The body arrives as an array the delegate owns, so even a delegate that ignores messages
        // has to delete[] it.
        void onServerMessageReceived(int, int, char* body, int) override { delete[] body; }
    } other;
    // From here the transport reports to the other delegate, and the lobby client hears nothing of
    // this connection.
    net.registDelegate(&other);
    ASSERT_TRUE(net.connectServer("127.0.0.1", port));
    CMD_GP_QueryCheckIn q;
    q.userId = lobby.getUserId();
    // A refused call must leave no trace: the state stays idle and no operation is pending, so a
    // later request is not blocked by it.
    EXPECT_FALSE(lobby.queryCheckIn(q, "127.0.0.1", port));
    EXPECT_EQ(lobby.getLobbyState(), LobbyEngine::LOBBY_IDLE);
    EXPECT_EQ(lobby.getPendingOp(), LOBBY_OP_NONE);
    net.disconnectServer();
    ASSERT_TRUE(transportFree());
    // Gives the transport back to the lobby client. The other delegate ends with this test body,
    // and the transport must not keep pointing at it.
    lobby.registNetEngine(&net);
}

// One request may be pending at a time. A second one, of the same kind or another, is refused
// without touching the pending operation or the stored request.
TEST_F(Fixture, SecondRequestWhilePendingChangesNothing) {
    ASSERT_TRUE(signIn("machine-D"));
    CMD_GP_UserSaveScore save;
    save.userId = lobby.getUserId();
    save.score = 5;
    ASSERT_TRUE(lobby.saveScore(save, "127.0.0.1", port));
    // Kept to compare with after the two refused calls. A client that stored the request before
    // checking for a pending one would show 999 here.
    const auto slot = lobby.getRequestSlot(LOBBY_OP_SAVE_SCORE);
    CMD_GP_UserSaveScore other = save;
    other.score = 999;
    EXPECT_FALSE(lobby.saveScore(other, "127.0.0.1", port));
    CMD_GP_QueryCheckIn q;
    EXPECT_FALSE(lobby.queryCheckIn(q, "127.0.0.1", port));
    EXPECT_EQ(lobby.getPendingOp(), LOBBY_OP_SAVE_SCORE);
    EXPECT_EQ(lobby.getRequestSlot(LOBBY_OP_SAVE_SCORE), slot);
    EXPECT_TRUE(lobby.getRequestSlot(LOBBY_OP_QUERY_CHECK_IN).empty());
    const auto rsp = answer();
    ASSERT_TRUE(rsp);
    EXPECT_EQ(rsp->kind, USER_SERVICE_INSURE_SUCCESS);
    // The server's own record tells which request was sent: 5 is from the first, 999 would be from
    // the refused one.
    EXPECT_EQ(accounts.findByUserId(save.userId)->bankGold, 5);
}

TEST_F(Fixture, DepositAnswerUpdatesTheKeptGoldBeforeTheCallback) {
    ASSERT_TRUE(signIn("machine-E"));
    CMD_GP_UserSaveScore save;
    save.userId = lobby.getUserId();
    save.score = 1234;
    ASSERT_TRUE(lobby.saveScore(save, "127.0.0.1", port));
    const auto rsp = answer();
    ASSERT_TRUE(rsp);
    ASSERT_EQ(rsp->kind, USER_SERVICE_INSURE_SUCCESS);
    // The gold recorded while the callback ran. It is already the start gold less 1234, so a
    // screen that reads the balance in its callback sees the new value.
    EXPECT_EQ(goldSeenInCallback, kovi::server::AccountStore::kStartGold - 1234);
    EXPECT_EQ(lobby.getInsureScore(), 1234);
    EXPECT_EQ(rsp->message(50), "The gold is in the bank.");
    EXPECT_TRUE(discs.empty());
}

// Results go through the main thread queue, so a callback can be removed, or its client destroyed,
// between the posting and the drain. Both cases are played through here.
TEST_F(Fixture, RemovedCallbackNeverRuns) {
    ASSERT_TRUE(signIn("machine-F"));
    CMD_GP_QueryCheckIn q;
    q.userId = lobby.getUserId();
    q.password = signInDigest();
    ASSERT_TRUE(lobby.queryCheckIn(q, "127.0.0.1", port));
    // The answer is posted while the callback is still set, then the screen goes.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return eng::MainThreadQueue::instance().pending() > 0 && transportFree(); }));
    // Removed after the result was queued but before the drain, so the callback has to be looked
    // up when the result runs, not when it is posted.
    lobby.registUserServiceCallback({});
    eng::MainThreadQueue::instance().drain();
    EXPECT_TRUE(answers.empty());

    // A result still queued when its client is destroyed finds nothing to call.
    {
        // Locals end in reverse order, so the transport is destroyed first and the client after
        // it.
        LobbyEngine gone;
        NetEngine goneNet;
        bool ran = false;
        gone.registNetEngine(&goneNet);
        gone.registUserServiceCallback([&](CMD_GP_UserServiceRsp) { ran = true; });
        // Allocated with new[] and never deleted here, because the message handler takes over the
        // body.
        char* body = new char[2]{1, 2};
        // Calls the handler directly, with no server involved, so exactly one result is waiting
        // when the block ends.
        gone.onServerMessageReceived(MDM_GP_USER_SERVICE, SUB_GP_OPERATE_SUCCESS, body, 2);
        EXPECT_EQ(eng::MainThreadQueue::instance().pending(), 1u);
        // Detached first, so the transport holds no pointer to the client while both are being
        // destroyed.
        goneNet.registDelegate(nullptr);
        // `gone` ends here with its result still queued.
        (void)ran;
    }
    // The entry outlives its client and still counts as run. Its callback would write to a local
    // that is gone by now, so it must not be called.
    EXPECT_EQ(eng::MainThreadQueue::instance().drain(), 1u);
}

TEST_F(Fixture, UnresolvableHostLeavesTheClientIdle) {
    CMD_GP_QueryCheckIn q;
    // Names under .invalid are reserved never to resolve. The failure is known during the call, so
    // it comes back as false and not as a disconnect notice.
    EXPECT_FALSE(lobby.queryCheckIn(q, "no-such-host.invalid", port));
    EXPECT_EQ(lobby.getLobbyState(), LobbyEngine::LOBBY_IDLE);
    EXPECT_EQ(lobby.getPendingOp(), LOBBY_OP_NONE);
    // A refused connect is reported once as a socket error.
    EXPECT_TRUE(lobby.queryCheckIn(q, "127.0.0.1", 1));
    ASSERT_TRUE(pump([&] { return !discs.empty(); }));
    EXPECT_EQ(discs[0], DISC_REASON_SOCKET_ERROR);
    EXPECT_EQ(lobby.getLobbyState(), LobbyEngine::LOBBY_IDLE);
}

// A few user services end to end, with the refusals a real server gives.
TEST_F(Fixture, BankServicesRefuseWhatARealServerRefuses) {
    ASSERT_TRUE(signIn("receiver"));
    // Saved now, because the next sign-in replaces the ids the client keeps.
    const uint32_t receiverGameId = lobby.getGameId();
    const uint32_t receiverId = lobby.getUserId();
    ASSERT_TRUE(signIn("giver"));
    const uint32_t me = lobby.getUserId();

    // The default visitor password opens no bank: a first bank password,
    // which is also the next sign-in's password.
    CMD_GP_ModifyInsurePass change;
    change.userId = me;
    // The digest used to sign in serves as the old bank password, since a visitor has a single
    // digest for both.
    change.oldPassword = signInDigest();
    change.newPassword = passwordDigest("s3cret99");
    ASSERT_TRUE(lobby.modifyInsurePwd(change, "127.0.0.1", port));
    auto rsp = answer();
    ASSERT_TRUE(rsp);
    EXPECT_EQ(rsp->kind, USER_SERVICE_OPERATE_SUCCESS);
    const Digest16 bank = change.newPassword;  // a visitor's one digest

    CMD_GP_QueryInsureInfo wrong;
    wrong.userId = me;
    wrong.bankPassword = passwordDigest("nope");
    ASSERT_TRUE(lobby.queryUserInsureInfo(wrong, "127.0.0.1", port));
    rsp = answer();
    ASSERT_TRUE(rsp);
    EXPECT_EQ(rsp->kind, USER_SERVICE_INSURE_FAILURE);
    EXPECT_EQ(rsp->message(50), "The bank password is wrong.");

    // A deposit carries only the user and the amount, while taking out and transferring also need
    // the bank password.
    CMD_GP_UserSaveScore save;
    save.userId = me;
    save.score = 500;
    ASSERT_TRUE(lobby.saveScore(save, "127.0.0.1", port));
    ASSERT_TRUE(answer());

    CMD_GP_UserTakeScore tooMuch;
    tooMuch.userId = me;
    // One more than the 500 in the bank. The password is right, so the amount alone causes the
    // refusal.
    tooMuch.score = 501;
    tooMuch.bankPassword = bank;
    ASSERT_TRUE(lobby.takeScore(tooMuch, "127.0.0.1", port));
    rsp = answer();
    ASSERT_TRUE(rsp);
    EXPECT_EQ(rsp->kind, USER_SERVICE_INSURE_FAILURE);

    CMD_GP_QueryUserInfoRequest lookup;
    // The game id travels as decimal text in a fixed UTF-16 field, not as a number.
    lookup.gameId = Name16::fromUtf8(std::to_string(receiverGameId));
    ASSERT_TRUE(lobby.queryTransferUserInfo(lookup, "127.0.0.1", port));
    rsp = answer();
    ASSERT_TRUE(rsp);
    ASSERT_EQ(rsp->kind, USER_SERVICE_USER_INFO);
    // The answer starts with the four-byte user id, and the name follows at offset 4.
    EXPECT_EQ(rsp->reader().u32(0), receiverId);
    EXPECT_EQ(rsp->text(4, 32), "test-phone");

    CMD_GP_UserTransferScore gift;
    gift.userId = me;
    gift.score = 200;
    gift.bankPassword = bank;
    gift.gameId = Name16::fromUtf8("4242");  // nobody
    ASSERT_TRUE(lobby.transfer(gift, "127.0.0.1", port));
    rsp = answer();
    ASSERT_TRUE(rsp);
    EXPECT_EQ(rsp->kind, USER_SERVICE_INSURE_FAILURE);

    // The same gift with only the receiver changed, so the earlier refusal came from the unknown
    // game id.
    gift.gameId = lookup.gameId;
    ASSERT_TRUE(lobby.transfer(gift, "127.0.0.1", port));
    rsp = answer();
    ASSERT_TRUE(rsp);
    ASSERT_EQ(rsp->kind, USER_SERVICE_INSURE_SUCCESS);
    // 500 less 200. The refused withdrawal and the refused transfer took nothing, and the receiver
    // gets the full 200.
    EXPECT_EQ(lobby.getInsureScore(), 300);
    EXPECT_EQ(accounts.findByUserId(receiverId)->bankGold, 200);

    // Signs in with the default digest, which stopped working when the bank password was changed.
    EXPECT_FALSE(signIn("giver"));
    // The refused sign-in leaves the transport held until the server closes, so the next attempt
    // has to wait for that.
    ASSERT_TRUE(pump([&] { return !discs.empty(); }));
    ASSERT_TRUE(transportFree());
    EXPECT_TRUE(signIn("giver", passwordDigest("s3cret99")));
}

TEST_F(Fixture, PersonalDetailsAvatarAndCheckIn) {
    ASSERT_TRUE(signIn("details"));
    const uint32_t me = lobby.getUserId();
    const Digest16 pwd = signInDigest();

    CMD_GP_ModifyIndividualUserReq form;
    form.one = 1;
    form.userId = me;
    form.password = pwd;
    form.nickName = Name16::fromUtf8("Nova");
    form.address = UINT16_STRING<128>::fromUtf8("12 Long Road");
    ASSERT_TRUE(lobby.modifyIndividual(form, "127.0.0.1", port));
    auto rsp = answer();
    ASSERT_TRUE(rsp);
    EXPECT_EQ(rsp->kind, USER_SERVICE_OPERATE_SUCCESS);

    CMD_GP_QueryIndividual query;
    query.userId = me;
    query.password = pwd;
    ASSERT_TRUE(lobby.queryIndividual(query, "127.0.0.1", port));
    rsp = answer();
    ASSERT_TRUE(rsp);
    ASSERT_EQ(rsp->kind, USER_SERVICE_INDIVIDUAL);
    EXPECT_EQ(rsp->detail(DTP_NICKNAME), "Nova");
    EXPECT_EQ(rsp->detail(DTP_ADDRESS), "12 Long Road");
    // The form never set this field, so the answer has no entry for it.
    EXPECT_FALSE(rsp->hasDetail(DTP_QQ));
    uint16_t nick[32];
    // The client's kept nickname follows the change without a new sign-in.
    lobby.getNickName(nick);
    EXPECT_EQ(kovi::utf16ToUtf8(nick, 32), "Nova");

    CMD_GP_SystemFaceInfo face;
    face.faceId = 131;
    face.userId = me;
    face.password = pwd;
    ASSERT_TRUE(lobby.modifyFace(face, "127.0.0.1", port));
    rsp = answer();
    ASSERT_TRUE(rsp);
    EXPECT_EQ(rsp->kind, USER_SERVICE_FACE_INFO);
    EXPECT_EQ(lobby.getFaceId(), 131);

    CMD_GP_WriteCheckIn write;
    write.userId = me;
    write.password = pwd;
    // Both attempts are answered with the same kind of message. The result inside tells them
    // apart: 0 for the first, 1 for the refused one.
    for (int result : {0, 1}) {  // the second time today is refused
        ASSERT_TRUE(lobby.writeCheckIn(write, "127.0.0.1", port));
        rsp = answer();
        ASSERT_TRUE(rsp);
        ASSERT_EQ(rsp->kind, USER_SERVICE_CHECK_IN_RESULT);
        EXPECT_EQ(rsp->reader().i32(2), result);
    }
    CMD_GP_QueryCheckIn check;
    check.userId = me;
    check.password = pwd;
    ASSERT_TRUE(lobby.queryCheckIn(check, "127.0.0.1", port));
    rsp = answer();
    ASSERT_TRUE(rsp);
    EXPECT_EQ(rsp->reader().u8(0), 1);
    // Read at offset 1, directly behind the one-byte field: the record is packed, with no padding
    // for alignment.
    EXPECT_EQ(rsp->reader().u16(1), 1);
}

}  // namespace
