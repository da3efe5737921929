/*
 * Runs the client side of a game room over one connection: it sends requests, takes in the
 * server's messages, and keeps the player's, the banker's and the room's data with a list of
 * trumpet messages. Requests check the room state and change the local state under the same lock
 * that the message handlers take, so a reply is handled only after that change. Messages are
 * sorted by main and then sub command, stored, and passed to the registered callbacks through
 * post. Game and scene messages go to hooks that a derived room implements. A visit runs in the
 * order connect, logon, first seating, then scene and user data.
 */
#include "GameRoom.h"

#include <cassert>
#include <memory>

#include "LobbyEngine.h"
#include "NetLog.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

// One mutex for all GameRoom objects, as the member is static. It is not recursive: code that
// already holds it must use the members ending in Locked, since a call to a public getter from a
// handler would lock it a second time on the same thread.
std::mutex GameRoom::m_gameRoomLock;

namespace {

constexpr size_t kMaxLogonRefusal = 260;

// Shared by saveMessages and loadMessages, so both see the same keys: index 0 gives
// "SystemMessage0", index 12 gives "SystemMessage12". A changed prefix would leave the messages
// already stored unread.
std::string trumpetKey(size_t i) {
    return "SystemMessage" + std::to_string(i);
}

}  // namespace

GameRoom::GameRoom() {
    loadMessages();
}

GameRoom::~GameRoom() {
    // Results still queued for the main thread find no callback.
    *callbacks_ = Callbacks{};
}

// Takes the engine's network mutex first and the room lock second. Code that needs both has to
// keep this order, because two threads taking them in opposite orders can block each other for
// good. A null engine skips the network mutex and still takes the room lock.
GameRoom::SendLock::SendLock(NetEngine* engine) : engine_(engine) {
    if (engine_ != nullptr) {
        engine_->GetNetThreadMutex();
    }
    room_ = std::unique_lock<std::mutex>(m_gameRoomLock);
}

GameRoom::SendLock::~SendLock() {
    // Unlocked by hand so that the room lock goes before the network mutex. Left to the member's
    // own destructor, it would be released only after this body, that is after RelNetThreadMutex.
    room_.unlock();
    if (engine_ != nullptr) {
        engine_->RelNetThreadMutex();
    }
}

// The engine must not be null, as it is used at once. The room keeps a bare pointer and does not
// delete it, so the engine has to outlive its use here. Storing the pointer and registering the
// delegate under one lock makes an early event from another thread wait until m_netEngine is set.
void GameRoom::registNetEngine(NetEngine* engine) {
    std::lock_guard<std::mutex> lock(m_gameRoomLock);
    m_netEngine = engine;
    engine->registDelegate(this);
}

void GameRoom::registConnectedCallback(std::function<void()> cb) {
    replace(callbacks_, &Callbacks::connected, std::move(cb));
}
void GameRoom::registDiscCallback(std::function<void(ENUM_DISC_REASON)> cb) {
    replace(callbacks_, &Callbacks::disconnected, std::move(cb));
}
void GameRoom::registMobileLogonCallback(std::function<void(CMD_MB_LogonRsp)> cb) {
    replace(callbacks_, &Callbacks::mobileLogon, std::move(cb));
}
void GameRoom::registRoomConfigCallback(std::function<void(CMD_GR_ConfigServer)> cb) {
    replace(callbacks_, &Callbacks::roomConfig, std::move(cb));
}
void GameRoom::registPlayerInfoCallback(std::function<void(CMD_GR_UserInfo)> cb) {
    replace(callbacks_, &Callbacks::playerInfo, std::move(cb));
}
void GameRoom::registBankerInfoCallback(std::function<void(CMD_GR_UserInfo)> cb) {
    replace(callbacks_, &Callbacks::bankerInfo, std::move(cb));
}
void GameRoom::registPlayerStandupCallback(std::function<void(CMD_GR_UserStatus)> cb) {
    replace(callbacks_, &Callbacks::playerStandup, std::move(cb));
}
void GameRoom::registPlayerScoreCallback(std::function<void(CMD_GR_MobileUserScore)> cb) {
    replace(callbacks_, &Callbacks::playerScore, std::move(cb));
}
void GameRoom::registBankerScoreCallback(std::function<void(CMD_GR_MobileUserScore)> cb) {
    replace(callbacks_, &Callbacks::bankerScore, std::move(cb));
}
void GameRoom::registGameStatusCallback(std::function<void(CMD_GF_GameStatus)> cb) {
    replace(callbacks_, &Callbacks::gameStatus, std::move(cb));
}
void GameRoom::registSystemMessageCallback(std::function<void(CMD_CM_SystemMessage)> cb) {
    replace(callbacks_, &Callbacks::systemMessage, std::move(cb));
}
void GameRoom::registUserReqFailCallback(std::function<void(CMD_GR_RequestFailure)> cb) {
    replace(callbacks_, &Callbacks::requestFailure, std::move(cb));
}
void GameRoom::registTrumpetCallback(std::function<void(CMD_GR_S_SendTrumpet)> cb) {
    replace(callbacks_, &Callbacks::trumpet, std::move(cb));
}

// Works only from ROOM_IDLE, so a second call while connecting or connected returns false and
// changes nothing. An address that serverAddress turns into an empty string fails the same way.
// True means the attempt has begun; onServerConnected completes it.
bool GameRoom::connect(const char* host, uint16_t port) {
    std::lock_guard<std::mutex> lock(m_gameRoomLock);
    assert(m_netEngine != nullptr && "m_netEngine != nullptr");
    if (m_netEngine == nullptr || m_roomState != ROOM_IDLE) {
        return false;
    }
    const std::string address = NetEngine::serverAddress(host);
    if (address.empty() || !m_netEngine->connectServer(address.c_str(), port)) {
        return false;
    }
    m_lastRequest = REQ_CONNECT;
    // Set after connectServer but still under the room lock. onServerConnected takes the same
    // lock, so it can't look at the state before this line has run, even if the connection is made
    // at once.
    m_roomState = ROOM_CONNECTING;
    return true;
}

bool GameRoom::disconnect() {
    NetEngine* engine = engineForRequest();
    if (engine == nullptr) {
        return false;
    }
    SendLock lock(engine);
    // Checked again under the lock because the connection thread may have set the room idle in the
    // meantime. In that case the call returns false and the last request stays as it was.
    if (m_roomState == ROOM_IDLE) {
        return false;
    }
    engine->disconnect();
    m_roomState = ROOM_IDLE;
    m_lastRequest = REQ_DISCONNECT;
    // -1 stands for no known game status until the next status message; onServerDisconnected sets
    // the same value.
    m_gameStatus = -1;
    return true;
}

// Reads the pointer under a short lock of its own and lets go before returning. The caller then
// builds a SendLock, which must take the network mutex before the room lock; holding the room lock
// across that step would reverse the order and lock it twice.
NetEngine* GameRoom::engineForRequest() {
    // Written only on the main thread, which is the caller here.
    NetEngine* engine;
    {
        std::lock_guard<std::mutex> lock(m_gameRoomLock);
        engine = m_netEngine;
    }
    assert(engine != nullptr && "m_netEngine != nullptr");
    return engine;
}

// Needs the locks that sendRequest holds. REQ_KEEP sends without touching m_lastRequest, which
// matters because onUserEnter drops user records for as long as that field says REQ_LOGON.
bool GameRoom::sendRequestLocked(int lastRequest, uint16_t mainCmd, uint16_t subCmd,
                                 const void* data, size_t length) {
    if (m_netEngine == nullptr || m_roomState != ROOM_CONNECTED) {
        return false;
    }
    if (lastRequest != REQ_KEEP) {
        m_lastRequest = lastRequest;
    }
    m_netEngine->NetSendData(mainCmd, subCmd, data, static_cast<int>(length));
    return true;
}

// The common path of the requests: lock, check the state, ask `allowed`, send, then run `sent`.
// Both functions run under the network mutex and the room lock, so they may use members directly
// but must not call anything that locks the room. An empty `allowed` counts as yes. `sent` is
// skipped on every failure, so a refused request leaves the local state alone.
bool GameRoom::sendRequest(int lastRequest, uint16_t mainCmd, uint16_t subCmd, const void* data,
                           size_t length, const std::function<bool()>& allowed,
                           const std::function<void()>& sent) {
    NetEngine* engine = engineForRequest();
    if (engine == nullptr) {
        return false;
    }
    SendLock lock(engine);
    if (m_roomState != ROOM_CONNECTED || (allowed && !allowed())) {
        return false;
    }
    if (!sendRequestLocked(lastRequest, mainCmd, subCmd, data, length)) {
        return false;
    }
    // Runs before the locks are released. A handler for the server's answer has to wait for the
    // room lock and therefore finds the changes made here already in place.
    if (sent) {
        sent();
    }
    return true;
}

// Storing the user id once the request is sent lets onUserStatus recognise the player's own status
// before any user record has arrived. Resetting m_gameOptionSent arms the automatic scene request
// that the first seating triggers.
bool GameRoom::logon(CMD_GR_LogonMobile& req) {
    const auto bytes = rec::encode(req);
    return sendRequest(REQ_LOGON, MDM_GR_LOGON, SUB_GR_LOGON_MOBILE, bytes.data(), bytes.size(), {},
                       [&] {
                           m_player.gameId = LobbyEngine::getInstance()->getGameId();
                           m_player.userId = req.userId;
                           m_gameOptionSent = false;
                           // Each visit keeps the rounds of its own game only.
                           clearGameRecords();
                       });
}

// The history is emptied while the room lock is still held, hence before any handler can add the
// rounds of the answer. Emptying it later could lose new rounds, and not at all would list the old
// ones twice.
bool GameRoom::gameOption(CMD_GF_GameOption& option) {
    const auto bytes = rec::encode(option);
    // The server answers with the scene and the whole history again.
    return sendRequest(REQ_GAME_OPTION, MDM_GF_FRAME, SUB_GF_GAME_OPTION, bytes.data(),
                       bytes.size(), {}, [&] {
                           clearGameRecords();
                           m_gameOption = option;
                       });
}

// May ask for any seat, but onUserEnter stores a returned record only if its chair and table are
// those of the player or the banker.
bool GameRoom::reqUserInfo(CMD_GR_ChairUserInfoReq& req) {
    const auto bytes = rec::encode(req);
    return sendRequest(REQ_USER_INFO, MDM_GR_USER, SUB_GR_USER_CHAIR_INFO_REQ, bytes.data(),
                       bytes.size(), {}, [&] {
                           NetLog::getInstance()->log("GAME ROOM REQ USER INFO: TID(%d), CID(%d)",
                                                      req.tableId, req.chairId);
                       });
}

// Hands the last known score to the lobby, and only when the request was sent; a refused stand-up
// leaves the lobby's score as it is.
bool GameRoom::userStandUp(CMD_GR_UserStandUp& req) {
    const auto bytes = rec::encode(req);
    return sendRequest(REQ_STAND_UP, MDM_GR_USER, SUB_GR_USER_STANDUP, bytes.data(), bytes.size(),
                       {}, [&] { LobbyEngine::getInstance()->setScore(m_player.score); });
}

// Sent with an empty body: null data and length 0.
bool GameRoom::userChangeChairReq() {
    return sendRequest(REQ_CHANGE_CHAIR, MDM_GR_USER, SUB_GR_USER_CHAIR_REQ, nullptr, 0);
}

bool GameRoom::userReady() {
    return sendRequest(REQ_READY, MDM_GF_FRAME, SUB_GF_USER_READY, nullptr, 0);
}

void GameRoom::getTrumpets(std::vector<CMD_GR_S_SendTrumpet>& out) {
    std::lock_guard<std::mutex> lock(m_gameRoomLock);
    out = m_trumpets;
}

void GameRoom::AddTrumpet(CMD_GR_S_SendTrumpet trumpet) {
    std::lock_guard<std::mutex> lock(m_gameRoomLock);
    pushTrumpetLocked(trumpet);
}

// The room lock must be held, except during construction. A full list drops its oldest entry, so
// the list stays in order of arrival and never exceeds kMaxTrumpets.
void GameRoom::pushTrumpetLocked(const CMD_GR_S_SendTrumpet& trumpet) {
    if (m_trumpets.size() >= kMaxTrumpets) {
        m_trumpets.erase(m_trumpets.begin());
    }
    m_trumpets.push_back(trumpet);
}

// Writes the entries under consecutive indices from 0. The numbering must have no gap, since
// loadMessages stops at the first key without data.
void GameRoom::saveMessages() {
    std::lock_guard<std::mutex> lock(m_gameRoomLock);
    auto& store = eng::SettingsStore::instance();
    for (size_t i = 0; i < m_trumpets.size(); ++i) {
        const auto bytes = rec::encode(m_trumpets[i]);
        store.setData(trumpetKey(i), bytes.data(), bytes.size());
    }
    store.flush();
}

// Reads keys from 0 up to the first empty one. Each entry passes through pushTrumpetLocked, so if
// more are stored than the limit allows, the ones with the highest indices remain.
void GameRoom::loadMessages() {
    // Runs from the constructor, before any other thread knows the room.
    auto& store = eng::SettingsStore::instance();
    m_trumpets.clear();
    for (size_t i = 0;; ++i) {
        const auto data = store.getData(trumpetKey(i));
        if (data.empty()) {
            break;
        }
        pushTrumpetLocked(rec::decode<CMD_GR_S_SendTrumpet>(data.data(), data.size()));
    }
}

// Defines a getter that copies one value under the room lock. Two getters called in a row are two
// separate looks at the room: a message handled between them can make, say, the banker's score and
// chair belong to different moments.
#define KOVI_LOCKED_GETTER(type, name, expr)              \
    type GameRoom::name() {                               \
        std::lock_guard<std::mutex> lock(m_gameRoomLock); \
        return expr;                                      \
    }

KOVI_LOCKED_GETTER(uint32_t, GetPlayerId, m_player.userId)
KOVI_LOCKED_GETTER(uint16_t, GetPlayerChairId, m_player.chairId)
KOVI_LOCKED_GETTER(uint16_t, GetPlayerTableId, m_player.tableId)
KOVI_LOCKED_GETTER(uint8_t, GetPlayerStatus, m_player.userStatus)
KOVI_LOCKED_GETTER(int64_t, GetPlayerScore, m_player.score)
KOVI_LOCKED_GETTER(int64_t, GetPlayerWinScore, m_playerWin)
KOVI_LOCKED_GETTER(int64_t, GetPlayerTotalWinScore, m_playerTotalWin)
KOVI_LOCKED_GETTER(int64_t, GetPlayerReturnScore, m_playerReturn)
KOVI_LOCKED_GETTER(uint16_t, GetBankerChair, m_bankerChair)
KOVI_LOCKED_GETTER(uint16_t, GetBankerTable, m_bankerTable)
KOVI_LOCKED_GETTER(uint16_t, GetBankerTime, m_bankerTime)
KOVI_LOCKED_GETTER(int64_t, GetBankerWinScore, m_bankerWin)
KOVI_LOCKED_GETTER(int64_t, GetBankerTotalWinScore, m_bankerTotalWin)
KOVI_LOCKED_GETTER(int64_t, GetBankerScore, m_bankerScore)
KOVI_LOCKED_GETTER(uint16_t, GetBankerFaceId, m_bankerFaceId)
KOVI_LOCKED_GETTER(bool, GetSysBanker, m_sysBanker)
KOVI_LOCKED_GETTER(ENUM_DISC_REASON, GetDiscReason, m_discReason)
KOVI_LOCKED_GETTER(int, GetRoomState, m_roomState)
// The system holds the bank: chair 0xFFFF, not the "nobody" chair 0xFFFE.
KOVI_LOCKED_GETTER(bool, isSysBanker, m_sysBanker&& m_bankerChair == SYSTEM_BANKER_CHAIR)

#undef KOVI_LOCKED_GETTER

namespace {

// Leaves `out` untouched and returns false for an empty name, so a caller can preset a fallback
// text. The name getters call it with the room lock held.
bool copyIfSet(const UINT16_STRING<32>& text, UINT16_STRING<32>& out) {
    if (text.empty()) {
        return false;
    }
    out = text;
    return true;
}

}  // namespace

bool GameRoom::GetPlayerNickName(UINT16_STRING<32>& out) {
    std::lock_guard<std::mutex> lock(m_gameRoomLock);
    return copyIfSet(m_playerNickName, out);
}

bool GameRoom::GetBankerNickName(UINT16_STRING<32>& out) {
    std::lock_guard<std::mutex> lock(m_gameRoomLock);
    return copyIfSet(m_bankerNickName, out);
}

bool GameRoom::GetRoomName(UINT16_STRING<32>& out) {
    std::lock_guard<std::mutex> lock(m_gameRoomLock);
    return copyIfSet(m_roomName, out);
}

// The name holds until the next user record for the banker's seat, where onUserEnter replaces it
// or, if the record has no name, clears it.
void GameRoom::SetBankerNickName(const uint16_t (&nick)[32]) {
    std::lock_guard<std::mutex> lock(m_gameRoomLock);
    m_bankerNickName.copyFrom(nick);
}

void GameRoom::onServerConnected() {
    std::lock_guard<std::mutex> lock(m_gameRoomLock);
    assert(m_roomState == ROOM_CONNECTING && "0");
    // With assert compiled out, a connection event in any other state ends here: the state is kept
    // and no callback is posted.
    if (m_roomState != ROOM_CONNECTING) {
        return;
    }
    m_roomState = ROOM_CONNECTED;
    post(callbacks_, &Callbacks::connected, true);
}

void GameRoom::onServerDisconnected(ENUM_DISC_REASON reason) {
    std::lock_guard<std::mutex> lock(m_gameRoomLock);
    m_roomState = ROOM_IDLE;
    m_gameStatus = -1;
    // Kept in the room as well as posted, so GetDiscReason can still give the reason after the
    // callback has run.
    m_discReason = reason;
    post(callbacks_, &Callbacks::disconnected, true, reason);
}

void GameRoom::onServerMessageReceived(int mainCmd, int subCmd, char* body, int length) {
    // Takes ownership of the buffer, which must come from new char[]. It is freed on every way
    // out, so handlers must copy what they want to keep. Being declared before the lock, it is
    // released after the lock.
    std::unique_ptr<char[]> owned(body);
    const auto* bytes = reinterpret_cast<const uint8_t*>(body);
    // A null body or a length of zero or less becomes size 0, so a negative length can't turn into
    // a huge unsigned one.
    const size_t size = length > 0 && body != nullptr ? static_cast<size_t>(length) : 0;
    std::lock_guard<std::mutex> lock(m_gameRoomLock);
    m_roomState = ROOM_CONNECTED;
    switch (mainCmd) {
        case MDM_GR_LOGON:
            m_totalWinStarted = false;
            onLogonMessage(subCmd, bytes, size);
            break;
        case MDM_GR_CONFIG:
            onConfigMessage(subCmd, bytes, size);
            break;
        case MDM_GR_USER:
            onUserMessage(subCmd, bytes, size);
            break;
        case MDM_GF_FRAME:
            onFrameMessage(subCmd, bytes, size);
            break;
        case MDM_GF_GAME:
            // The hook takes a 16-bit size. Without this check 65,536 bytes would be passed on as
            // 0 and 65,546 as 10.
            if (size > 0xFFFF) {
                eng::logPrint(eng::LogLevel::Warn, "GameRoom", "game message of %zu bytes refused",
                              size);
                break;
            }
            OnEventGameMessage(static_cast<uint16_t>(subCmd), bytes, static_cast<uint16_t>(size));
            break;
        default:
            break;
    }
}

void GameRoom::onLogonMessage(int sub, const uint8_t* body, size_t length) {
    if (sub == SUB_GR_LOGON_FAILURE) {
        // Passes on at most 260 bytes of the refusal: a body of 100 bytes goes through whole, one
        // of 300 is cut to its first 260.
        const size_t n = length < kMaxLogonRefusal ? length : kMaxLogonRefusal;
        post(callbacks_, &Callbacks::mobileLogon, true, CMD_MB_LogonRsp::make(false, body, n));
    } else if (sub == SUB_GR_LOGON_SUCCESS) {
        post(callbacks_, &Callbacks::mobileLogon, true, CMD_MB_LogonRsp::make(true, nullptr, 0));
    }
}

void GameRoom::onConfigMessage(int sub, const uint8_t* body, size_t length) {
    if (sub != SUB_GR_CONFIG_SERVER) {
        return;
    }
    // A short body is dropped whole, so the previous configuration stays in m_config and no
    // callback is posted. A longer one is accepted.
    if (length < CMD_GR_ConfigServer::SIZE) {
        eng::logPrint(eng::LogLevel::Warn, "GameRoom", "room configuration of %zu bytes ignored",
                      length);
        return;
    }
    m_config = rec::decode<CMD_GR_ConfigServer>(body, length);
    post(callbacks_, &Callbacks::roomConfig, true, m_config);
}

void GameRoom::onUserMessage(int sub, const uint8_t* body, size_t length) {
    switch (sub) {
        case SUB_GR_USER_ENTER:
            onUserEnter(body, length);
            break;
        case SUB_GR_USER_SCORE:
            onUserScore(body, length);
            break;
        case SUB_GR_USER_STATUS:
            onUserStatus(body, length);
            break;
        case SUB_GR_REQUEST_FAILURE: {
            const auto failure = rec::decode<CMD_GR_RequestFailure>(body, length);
            NetLog::getInstance()->log("USER REQ FAIL, code(%d)", failure.errorCode);
            post(callbacks_, &Callbacks::requestFailure, false, failure);
            break;
        }
        case SUB_GR_SEND_TRUMPET: {
            const auto trumpet = rec::decode<CMD_GR_S_SendTrumpet>(body, length);
            NetLog::getInstance()->log("TRUMPET");
            // The Locked variant is required here: AddTrumpet would take the room lock that
            // onServerMessageReceived already holds.
            pushTrumpetLocked(trumpet);
            post(callbacks_, &Callbacks::trumpet, false, trumpet);
            break;
        }
        default:
            NetLog::getInstance()->log("Unkown User msg: main(3) sub(%d) command", sub);
            break;
    }
}

// Walks a list of packed records: a UserHead, a 4-byte descriptor holding data size and type as
// 16-bit values, then the nickname. With 20 bytes of name the next record starts UserHead::SIZE +
// 24 bytes further on. Only records for the player's or the banker's seat are stored; the others
// are stepped over.
void GameRoom::onUserEnter(const uint8_t* body, size_t length) {
    // From the logon until the first seating the player's chair is not known yet.
    if (m_lastRequest == REQ_LOGON) {
        return;
    }
    wire::Reader in(body, length);
    size_t at = 0;
    constexpr size_t kDescriptor = 4;
    while (at + UserHead::SIZE + kDescriptor <= length) {
        UserHead head;
        rec::get(in, at, head);
        const size_t dataSize = in.u16(at + UserHead::SIZE);
        const uint16_t type = in.u16(at + UserHead::SIZE + 2);
        const size_t dataAt = at + UserHead::SIZE + kDescriptor;
        // The loop condition ensures dataAt is not beyond length, so the subtraction can't wrap. A
        // foreign type or a name running past the end stops the walk, while records handled
        // earlier in the same message keep their effect.
        if (type != DTP_GR_NICK_NAME || dataSize > length - dataAt) {
            if (type != DTP_GR_NICK_NAME) {
                eng::logPrint(eng::LogLevel::Warn, "GameRoom",
                              "user record of descriptor type %u ends the user list", type);
            } else {
                eng::logPrint(eng::LogLevel::Warn, "GameRoom",
                              "truncated user record (%zu data bytes, %zu left) refused", dataSize,
                              length - dataAt);
            }
            return;
        }
        CMD_GR_UserInfo info;
        info.head = head;
        uint16_t units[31] = {};
        // The size is in bytes and the name in 16-bit units, capped at 31: 20 bytes give 10 units,
        // 80 bytes give 31 instead of 40. The step to the next record still uses the full
        // dataSize, so a cut name does not shift the records after it.
        const size_t n = dataSize / 2 < 31 ? dataSize / 2 : 31;
        in.utf16(dataAt, units, n);
        info.nickName.set(units, n);

        // The match is by seat, not by user id. The player's chair and table come from
        // onUserStatus, so a record handled before that status finds no match. The INVALID values
        // are tested first so that an unseated player doesn't match an unseated user.
        if (m_player.chairId != INVALID_CHAIR && m_player.chairId == head.chairId &&
            m_player.tableId != INVALID_TABLE && m_player.tableId == head.tableId) {
            m_player = head;
            LobbyEngine::getInstance()->setScore(m_player.score);
            // Cleared first so that a record without a name does not leave the previous name
            // standing; GetPlayerNickName then returns false.
            m_playerNickName.clear();
            if (!info.nickName.empty()) {
                m_playerNickName = info.nickName;
            }
            post(callbacks_, &Callbacks::playerInfo, false, info);
        } else if (m_bankerChair != INVALID_CHAIR && m_bankerChair == head.chairId &&
                   m_bankerTable != INVALID_TABLE && m_bankerTable == head.tableId) {
            m_bankerUserId = head.userId;
            m_bankerScore = head.score;
            m_bankerFaceId = head.faceId;
            m_bankerNickName.clear();
            if (!info.nickName.empty()) {
                m_bankerNickName = info.nickName;
            }
            post(callbacks_, &Callbacks::bankerInfo, false, info);
        }
        at = dataAt + dataSize;
    }
    // Reached when fewer bytes remain than a head and its descriptor need. The complete records
    // before the remainder have already been applied.
    if (at < length) {
        eng::logPrint(eng::LogLevel::Warn, "GameRoom", "truncated user record (%zu bytes) refused",
                      length - at);
    }
}

// Matches by user id, unlike onUserEnter. The two checks are independent: when the player holds
// the bank, one message updates both scores and posts both callbacks.
void GameRoom::onUserScore(const uint8_t* body, size_t length) {
    if (length < CMD_GR_MobileUserScore::SIZE) {
        eng::logPrint(eng::LogLevel::Warn, "GameRoom", "score of %zu bytes ignored", length);
        return;
    }
    const auto score = rec::decode<CMD_GR_MobileUserScore>(body, length);
    if (m_player.userId != INVALID_USER_ID && m_player.userId == score.userId) {
        m_player.score = score.score;
        for (size_t i = 0; i < 5; ++i) {
            m_player.further[i] = score.further[i];
        }
        eng::logPrint(eng::LogLevel::Error, "Kovi.C", "?xxxxxxxxxxxxxxxx? player score = %lld",
                      static_cast<long long>(score.score));
        LobbyEngine::getInstance()->setScore(score.score);
        post(callbacks_, &Callbacks::playerScore, false, score);
    }
    if (m_bankerUserId != INVALID_USER_ID && m_bankerUserId == score.userId) {
        m_bankerScore = score.score;
        post(callbacks_, &Callbacks::bankerScore, false, score);
    }
}

// Handles the player's own status only; anyone else's is dropped. Until an id is known, every
// status is dropped.
void GameRoom::onUserStatus(const uint8_t* body, size_t length) {
    if (length < CMD_GR_UserStatus::SIZE) {
        eng::logPrint(eng::LogLevel::Warn, "GameRoom", "user status of %zu bytes ignored", length);
        return;
    }
    const auto status = rec::decode<CMD_GR_UserStatus>(body, length);
    if (m_player.userId == INVALID_USER_ID || m_player.userId != status.userId) {
        return;
    }
    m_player.userStatus = status.userStatus;
    m_player.chairId = status.chairId;
    m_player.tableId = status.tableId;
    if (!m_gameOptionSent && m_roomState == ROOM_CONNECTED && status.chairId != INVALID_CHAIR &&
        status.tableId != INVALID_TABLE) {
        // The first seating after a logon asks for the scene and our own record.
        m_lastRequest = REQ_GAME_OPTION;
        // Marks the request as done for this visit, so later status messages with a valid seat
        // don't ask again. Only logon resets it.
        m_gameOptionSent = true;
        if (m_netEngine != nullptr) {
            const auto option = rec::encode(CMD_GF_GameOption{});
            // Sent directly because the room lock is already held and sendRequest would take it
            // again. m_lastRequest has just left REQ_LOGON, without which onUserEnter would
            // discard the user record requested next.
            m_netEngine->NetSendData(MDM_GF_FRAME, SUB_GF_GAME_OPTION, option.data(),
                                     static_cast<int>(option.size()));
            const auto chair = rec::encode(CMD_GR_ChairUserInfoReq{status.tableId, status.chairId});
            m_netEngine->NetSendData(MDM_GR_USER, SUB_GR_USER_CHAIR_INFO_REQ, chair.data(),
                                     static_cast<int>(chair.size()));
        }
    }
    // Posted after the seat and status are stored, so a callback that reads the getters doesn't
    // find the values from before this message.
    if (status.userStatus == US_STANDUP) {
        post(callbacks_, &Callbacks::playerStandup, true, status);
    }
}

void GameRoom::onFrameMessage(int sub, const uint8_t* body, size_t length) {
    switch (sub) {
        case SUB_GF_GAME_STATUS: {
            if (length < CMD_GF_GameStatus::SIZE) {
                eng::logPrint(eng::LogLevel::Warn, "GameRoom", "game status of %zu bytes ignored",
                              length);
                return;
            }
            const auto status = rec::decode<CMD_GF_GameStatus>(body, length);
            // Stored before the scene hook can run for a later message, and kept until the next
            // status or a disconnect.
            m_gameStatus = status.gameStatus;
            NetLog::getInstance()->log("GAME STATUS(%d)", m_gameStatus);
            post(callbacks_, &Callbacks::gameStatus, false, status);
            break;
        }
        case SUB_GF_GAME_SCENE:
            NetLog::getInstance()->log("GAME SCENE, len=%d", static_cast<int>(length));
            // The scene hook also takes a 16-bit size, so a longer body is dropped whole instead
            // of being passed on with a wrapped length.
            if (length > 0xFFFF) {
                return;
            }
            OnEventSceneMessage(body, static_cast<uint16_t>(length));
            break;
        case SUB_GF_SYSTEM_MESSAGE:
            NetLog::getInstance()->log("GAME FRAME SYSTEM ");
            post(callbacks_, &Callbacks::systemMessage, false,
                 CMD_CM_SystemMessage::fromWire(body, length));
            break;
        default:
            NetLog::getInstance()->log("Unknown Game Frame: main(100) sub(%d) command", sub);
            break;
    }
}
