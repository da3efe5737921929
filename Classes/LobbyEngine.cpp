#include "LobbyEngine.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "KoviClientConfig.h"
#include "MD5.h"
#include "NetLog.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/SettingsStore.h"

namespace {

constexpr const char* kTag = "LobbyEngine";

LobbyEngine* gInstance = nullptr;

struct OpInfo {
    int mainCmd;
    int subCmd;
    const char* logText;
};

// By ENUM_LOBBY_OP_CODE.
constexpr OpInfo kOps[LOBBY_OP_COUNT] = {
    {MDM_MB_LOGON, SUB_MB_REGISTER_ACCOUNTS, "MDM_MB_LOGON: SUB_MB_REGISTER_ACCOUNTS"},
    {MDM_MB_LOGON, SUB_MB_LOGON_OTHERPLATFORM, "MDM_MB_LOGON: SUB_MB_LOGON_OTHERPLATFORM"},
    {MDM_MB_LOGON, SUB_MB_LOGON_ACCOUNTS, "MDM_MB_LOGON: SUB_MB_LOGON_ACCOUNTS"},
    {MDM_GP_USER_SERVICE, SUB_GP_QUERY_USER_INFO_REQUEST,
     "MDM_GP_USER_SERVICE: SUB_GP_QUERY_USER_INFO_REQUEST"},
    {MDM_GP_USER_SERVICE, SUB_GP_QUERY_INSURE_INFO,
     "MDM_GP_USER_SERVICE: SUB_GP_QUERY_INSURE_INFO"},
    {MDM_GP_USER_SERVICE, SUB_GP_USER_SAVE_SCORE, "MDM_GP_USER_SERVICE: SUB_GP_USER_SAVE_SCORE"},
    {MDM_GP_USER_SERVICE, SUB_GP_USER_TAKE_SCORE, "MDM_GP_USER_SERVICE: SUB_GP_USER_TAKE_SCORE"},
    {MDM_GP_USER_SERVICE, SUB_GP_TAKE_GOLD, "MDM_GP_USER_SERVICE: SUB_GP_TAKE_GOLD"},
    {MDM_GP_USER_SERVICE, SUB_GP_QUERY_CHECK_IN, "MDM_GP_USER_SERVICE: SUB_GP_QUERY_CHECK_IN"},
    {MDM_GP_USER_SERVICE, SUB_GP_WRITE_CHECK_IN, "MDM_GP_USER_SERVICE: SUB_GP_WRITE_CHECK_IN"},
    {MDM_GP_USER_SERVICE, SUB_GP_USER_TRANSFER_SCORE,
     "MDM_GP_USER_SERVICE: SUB_GP_USER_TRANSFER_SCORE"},
    {MDM_GP_USER_SERVICE, SUB_GP_MODIFY_LOGON_PASS,
     "MDM_GP_USER_SERVICE: SUB_GP_MODIFY_LOGON_PASS"},
    {MDM_GP_USER_SERVICE, SUB_GP_MODIFY_INSURE_PASS,
     "MDM_GP_USER_SERVICE: SUB_GP_MODIFY_INSURE_PASS"},
    {MDM_GP_USER_SERVICE, SUB_GP_MODIFY_UNDER_WRITE,
     "MDM_GP_USER_SERVICE: SUB_GP_MODIFY_UNDER_WRITE"},
    {MDM_GP_USER_SERVICE, SUB_GP_SYSTEM_FACE_INFO, "MDM_GP_USER_SERVICE: SUB_GP_SYSTEM_FACE_INFO"},
    {MDM_GP_USER_SERVICE, SUB_GP_MODIFY_INDIVIDUAL,
     "MDM_GP_USER_SERVICE: SUB_GP_MODIFY_INDIVIDUAL"},
    {MDM_GP_USER_SERVICE, SUB_GP_QUERY_INDIVIDUAL, "MDM_GP_USER_SERVICE: SUB_GP_QUERY_INDIVIDUAL"},
    {MDM_GP_USER_SERVICE, SUB_GP_EXCHANG_SHOP, "MDM_GP_USER_SERVICE: SUB_GP_EXCHANG_SHOP"},
    {MDM_GP_USER_SERVICE, SUB_GP_SEND_TRUMPET, "MDM_GP_USER_SERVICE: SUB_GP_SEND_TRUMPET"},
};

template <typename R>
std::vector<uint8_t> bytesOf(const R& req) {
    const auto b = rec::encode(req);
    return std::vector<uint8_t>(b.begin(), b.end());
}

template <size_t N>
void copyOut(const UINT16_STRING<N>& from, uint16_t* out) {
    UINT16_STRING<N>::uint16_str_copy(out, from.data, N - 1);
}

}  // namespace

// The five callbacks. Their mutex is innermost: it is taken under the lobby
// mutex or alone, never around a call out.
struct LobbyEngine::Callbacks {
    std::mutex mutex;
    DiscCallback disc;
    LogonCallback logon;
    RoomListCallback roomList;
    ListFinCallback listFin;
    UserServiceCallback userService;
};

LobbyEngine* LobbyEngine::getInstance() {
    if (gInstance == nullptr) {
        gInstance = new LobbyEngine();
    }
    return gInstance;
}

void LobbyEngine::destroyInstance() {
    delete gInstance;
    gInstance = nullptr;
}

LobbyEngine::LobbyEngine() : m_slots(LOBBY_OP_COUNT), callbacks_(std::make_shared<Callbacks>()) {}

// The transport may already be gone (tests end it first, so its thread never
// calls a destroyed client), so it is not touched here.
LobbyEngine::~LobbyEngine() = default;

void LobbyEngine::registNetEngine(NetEngine* engine) {
    std::lock_guard lock(mutex_);
    m_netEngine = engine;
    if (engine) {
        engine->registDelegate(this);
    }
}

void LobbyEngine::registDiscCallback(DiscCallback cb) {
    std::lock_guard lock(callbacks_->mutex);
    callbacks_->disc = std::move(cb);
}
void LobbyEngine::registRegistOrLogonCallback(LogonCallback cb) {
    std::lock_guard lock(callbacks_->mutex);
    callbacks_->logon = std::move(cb);
}
void LobbyEngine::registRoomListCallback(RoomListCallback cb) {
    std::lock_guard lock(callbacks_->mutex);
    callbacks_->roomList = std::move(cb);
}
void LobbyEngine::registListFinCallback(ListFinCallback cb) {
    std::lock_guard lock(callbacks_->mutex);
    callbacks_->listFin = std::move(cb);
}
void LobbyEngine::registUserServiceCallback(UserServiceCallback cb) {
    std::lock_guard lock(callbacks_->mutex);
    callbacks_->userService = std::move(cb);
}

// Posts a result only while a callback of its kind is registered; on the main
// thread it calls the callback registered then, if any.
template <typename Member, typename... Args>
void LobbyEngine::post(Member member, Args... args) {
    {
        std::lock_guard lock(callbacks_->mutex);
        if (!((*callbacks_).*member)) {
            return;
        }
    }
    std::weak_ptr<Callbacks> weak = callbacks_;
    eng::runOnMainThread([weak, member, args...]() {
        auto cbs = weak.lock();
        if (!cbs) {
            return;
        }
        std::unique_lock lock(cbs->mutex);
        auto cb = (*cbs).*member;
        lock.unlock();
        if (cb) {
            cb(args...);
        }
    });
}

bool LobbyEngine::takeRequest(int op, std::vector<uint8_t> bytes, const char* host,
                              unsigned short port) {
    std::lock_guard lock(mutex_);
    assert(m_netEngine != nullptr && "m_netEngine != nullptr");
    if (m_netEngine == nullptr || m_lobbyState != LOBBY_IDLE) {
        return false;
    }
    if (host == nullptr || host[0] == 0) {
        return false;
    }
    m_pendingOp = op;
    m_slots[op] = std::move(bytes);
    const std::string address = NetEngine::serverAddress(host);
    if (address.empty() || !m_netEngine->connectServer(address.c_str(), port)) {
        m_pendingOp = LOBBY_OP_NONE;
        return false;
    }
    m_lobbyState = LOBBY_CONNECTING;
    return true;
}

bool LobbyEngine::regist(const CMD_GP_RegisterAccounts& req, const char* host,
                         unsigned short port) {
    {
        std::lock_guard lock(mutex_);
        m_accounts.copyFrom(req.accounts);
        m_nickName.copyFrom(req.nickName);
        m_password.copyFrom(req.password);
        m_machineId.copyFrom(req.machineId);
        m_faceId = req.faceId;
        m_gender = req.gender;
    }
    return takeRequest(LOBBY_OP_REGIST, bytesOf(req), host, port);
}

bool LobbyEngine::vistorRegist(const CMD_MB_LogonOtherPlatform& req, const char* host,
                               unsigned short port) {
    {
        std::lock_guard lock(mutex_);
        m_nickName.copyFrom(req.nickName);
        m_password.copyFrom(req.password);
        m_machineId.copyFrom(req.machineId);
        m_gender = req.gender;
    }
    return takeRequest(LOBBY_OP_VISTOR_REGIST, bytesOf(req), host, port);
}

bool LobbyEngine::logon(const CMD_MB_LogonAccounts& req, const char* host, unsigned short port) {
    {
        std::lock_guard lock(mutex_);
        m_accounts.copyFrom(req.accounts);
        m_password.copyFrom(req.password);
        m_machineId.copyFrom(req.machineId);
    }
    return takeRequest(LOBBY_OP_LOGON, bytesOf(req), host, port);
}

#define KOVI_LOBBY_REQUEST(name, Record, op)                                           \
    bool LobbyEngine::name(const Record& req, const char* host, unsigned short port) { \
        return takeRequest(op, bytesOf(req), host, port);                              \
    }
KOVI_LOBBY_REQUEST(queryTransferUserInfo, CMD_GP_QueryUserInfoRequest,
                   LOBBY_OP_QUERY_TRANSFER_USER_INFO)
KOVI_LOBBY_REQUEST(queryUserInsureInfo, CMD_GP_QueryInsureInfo, LOBBY_OP_QUERY_USER_INSURE_INFO)
KOVI_LOBBY_REQUEST(saveScore, CMD_GP_UserSaveScore, LOBBY_OP_SAVE_SCORE)
KOVI_LOBBY_REQUEST(takeScore, CMD_GP_UserTakeScore, LOBBY_OP_TAKE_SCORE)
KOVI_LOBBY_REQUEST(takeGold, CMD_GP_TakeGold, LOBBY_OP_TAKE_GOLD)
KOVI_LOBBY_REQUEST(queryCheckIn, CMD_GP_QueryCheckIn, LOBBY_OP_QUERY_CHECK_IN)
KOVI_LOBBY_REQUEST(writeCheckIn, CMD_GP_WriteCheckIn, LOBBY_OP_WRITE_CHECK_IN)
KOVI_LOBBY_REQUEST(transfer, CMD_GP_UserTransferScore, LOBBY_OP_TRANSFER)
KOVI_LOBBY_REQUEST(modifyLogonPwd, CMD_GP_ModifyLogonPass, LOBBY_OP_MODIFY_LOGON_PWD)
KOVI_LOBBY_REQUEST(modifyInsurePwd, CMD_GP_ModifyInsurePass, LOBBY_OP_MODIFY_INSURE_PWD)
KOVI_LOBBY_REQUEST(modifyFace, CMD_GP_SystemFaceInfo, LOBBY_OP_MODIFY_FACE)
KOVI_LOBBY_REQUEST(queryIndividual, CMD_GP_QueryIndividual, LOBBY_OP_QUERY_INDIVIDUAL)
KOVI_LOBBY_REQUEST(exchangeShop, CMD_GP_ExchangeShop, LOBBY_OP_EXCHANGE_SHOP)
KOVI_LOBBY_REQUEST(sendTrumpet, CMD_GP_SendTrumpet, LOBBY_OP_SEND_TRUMPET)
#undef KOVI_LOBBY_REQUEST

bool LobbyEngine::modifyUnderWrite(const CMD_GP_ModifyUnderWrite& req, const char* host,
                                   unsigned short port) {
    return takeRequest(LOBBY_OP_MODIFY_UNDER_WRITE, req.wireBytes(), host, port);
}

bool LobbyEngine::modifyIndividual(const CMD_GP_ModifyIndividualUserReq& form, const char* host,
                                   unsigned short port) {
    CMD_GP_ModifyIndividualReq wireForm;
    wireForm = form;
    return takeRequest(LOBBY_OP_MODIFY_INDIVIDUAL,
                       std::vector<uint8_t>(wireForm.bytes.begin(), wireForm.bytes.end()), host,
                       port);
}

void LobbyEngine::onServerConnected() {
    std::lock_guard lock(mutex_);
    assert(m_lobbyState == LOBBY_CONNECTING && "m_lobbyState == 1");
    if (m_lobbyState != LOBBY_CONNECTING || m_pendingOp < 0 || m_pendingOp >= LOBBY_OP_COUNT) {
        return;
    }
    const OpInfo& op = kOps[m_pendingOp];
    const auto& slot = m_slots[m_pendingOp];
    // The op's name and size only: the bodies carry password digests.
    NetLog::getInstance()->log("%s", op.logText);
    m_netEngine->NetSendData(op.mainCmd, op.subCmd, slot.data(), static_cast<int>(slot.size()));
    m_lobbyState = LOBBY_SENT;
}

void LobbyEngine::onServerDisconnected(ENUM_DISC_REASON reason) {
    {
        std::lock_guard lock(mutex_);
        m_lobbyState = LOBBY_IDLE;
        m_pendingOp = LOBBY_OP_NONE;
    }
    post(&Callbacks::disc, reason);
}

void LobbyEngine::onServerMessageReceived(int mainCmd, int subCmd, char* body, int length) {
    const std::unique_ptr<char[]> owned(body);
    const size_t size = length > 0 && body ? static_cast<size_t>(length) : 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(body);
    NetLog::getInstance()->log("user command response: main=%d, sub=%d, len=%d", mainCmd, subCmd,
                               length);
    switch (mainCmd) {
        case MDM_MB_LOGON:
            onLogonMessage(subCmd, bytes, size);
            break;
        case MDM_MB_SERVER_LIST:
            onListMessage(subCmd, bytes, size);
            break;
        case MDM_GP_USER_SERVICE:
            onUserServiceMessage(subCmd, bytes, size);
            break;
        default:
            break;
    }
}

void LobbyEngine::endRequestLocked() {
    m_lobbyState = LOBBY_IDLE;
    m_pendingOp = LOBBY_OP_NONE;
    if (m_netEngine) {
        m_netEngine->stopConnectThread();
    }
}

void LobbyEngine::onLogonMessage(int sub, const uint8_t* body, size_t length) {
    if (sub == SUB_MB_LOGON_SUCCESS) {
        CMD_MB_LogonRsp rsp;
        {
            std::lock_guard lock(mutex_);
            const auto ok = rec::decode<LobbyLogonSuccess>(body, length);
            if (length < LobbyLogonSuccess::SIZE) {
                eng::logPrint(eng::LogLevel::Warn, kTag,
                              "sign-in answer of %zu bytes, expected %zu: the rest reads as zero",
                              length, LobbyLogonSuccess::SIZE);
            }
            m_gameId = ok.gameId;
            m_userId = ok.userId;
            m_faceId = ok.faceId;
            m_gender = ok.gender;
            m_score = ok.gold;
            m_experience = ok.experience;
            m_nickName.copyFrom(ok.nickName);
            rsp = CMD_MB_LogonRsp::make(true, body, length);
        }
        // The connection stays open: the room list follows on it.
        post(&Callbacks::logon, rsp);
    } else if (sub == SUB_MB_LOGON_FAILURE) {
        CMD_MB_LogonRsp rsp;
        {
            std::lock_guard lock(mutex_);
            m_lobbyState = LOBBY_IDLE;
            m_pendingOp = LOBBY_OP_NONE;
            rsp = CMD_MB_LogonRsp::make(false, body, length);
        }
        // The server closes the connection itself.
        post(&Callbacks::logon, rsp);
    } else {
        NetLog::getInstance()->log("unknown sub(%d) command", sub);
    }
}

void LobbyEngine::onListMessage(int sub, const uint8_t* body, size_t length) {
    if (sub == SUB_MB_LIST_SERVER) {
        CMD_MB_RoomList list;
        {
            std::lock_guard lock(mutex_);
            m_roomList.clear();
            const size_t count = length / tagGameServer::SIZE;
            for (size_t i = 0; i < count; ++i) {
                m_roomList.push_back(rec::decode<tagGameServer>(body + i * tagGameServer::SIZE,
                                                                tagGameServer::SIZE));
            }
            if (length % tagGameServer::SIZE != 0) {
                eng::logPrint(eng::LogLevel::Warn, kTag,
                              "room list of %zu bytes: %zu rooms kept, %zu bytes left over", length,
                              count, length % tagGameServer::SIZE);
            }
            list.count = static_cast<int32_t>(count);
            NetLog::getInstance()->log("room number:%d", list.count);
        }
        post(&Callbacks::roomList, list);
    } else if (sub == SUB_MB_LIST_FINISH) {
        {
            std::lock_guard lock(mutex_);
            endRequestLocked();
            NetLog::getInstance()->log("list completed, disconnect");
        }
        post(&Callbacks::listFin);
    }
}

void LobbyEngine::onUserServiceMessage(int sub, const uint8_t* body, size_t length) {
    const int kind = userServiceKindOfSub(sub);
    if (kind < 0) {
        return;  // the request stays pending until the connection ends
    }
    CMD_GP_UserServiceRsp rsp;
    {
        std::lock_guard lock(mutex_);
        const wire::Reader in(body, length);
        if (sub == SUB_GP_USER_FACE_INFO) {
            m_faceId = rec::decode<CMD_GP_UserFaceInfo>(body, length).faceId;
        } else if (sub == SUB_GP_USER_INSURE_INFO) {
            const auto info = rec::decode<CMD_GP_UserInsureInfo>(body, length);
            m_score = info.gold;
            m_insureScore = info.bankGold;
        } else if (sub == SUB_GP_USER_INSURE_SUCCESS) {
            const auto done = rec::decode<CMD_GP_UserInsureSuccess>(body, length);
            m_userId = done.userId;
            m_score = done.gold;
            m_insureScore = done.bankGold;
        }
        if (length > CMD_GP_UserServiceRsp::PAYLOAD) {
            eng::logPrint(eng::LogLevel::Warn, kTag,
                          "user-service answer %d of %zu bytes cut at %zu", sub, length,
                          CMD_GP_UserServiceRsp::PAYLOAD);
        }
        if (sub == SUB_GP_USER_INDIVIDUAL) {
            rsp = CMD_GP_UserServiceRsp::unpackIndividual(body, length);
            m_userId = in.u32(0);
            if (rsp.hasDetail(DTP_NICKNAME)) {
                const auto* f = personalDetailField(DTP_NICKNAME);
                Name16 nick;
                wire::Reader(rsp.payload.data(), rsp.payload.size())
                    .utf16(f->payloadOffset + 1u, nick.data, Name16::kUnits);
                m_nickName.copyFrom(nick);
            }
        } else {
            rsp = CMD_GP_UserServiceRsp::make(kind, body, length);
        }
        endRequestLocked();
    }
    post(&Callbacks::userService, rsp);
}

uint16_t LobbyEngine::getFaceId() const {
    std::lock_guard lock(mutex_);
    return m_faceId;
}
uint8_t LobbyEngine::getGender() const {
    std::lock_guard lock(mutex_);
    return m_gender;
}
uint32_t LobbyEngine::getUserId() const {
    std::lock_guard lock(mutex_);
    return m_userId;
}
uint32_t LobbyEngine::getGameId() const {
    std::lock_guard lock(mutex_);
    return m_gameId;
}
uint32_t LobbyEngine::getExperience() const {
    std::lock_guard lock(mutex_);
    return m_experience;
}
int64_t LobbyEngine::getScore() const {
    std::lock_guard lock(mutex_);
    return m_score;
}
int64_t LobbyEngine::getInsureScore() const {
    std::lock_guard lock(mutex_);
    return m_insureScore;
}
void LobbyEngine::getAccounts(uint16_t out[32]) const {
    std::lock_guard lock(mutex_);
    copyOut(m_accounts, out);
}
void LobbyEngine::getNickName(uint16_t out[32]) const {
    std::lock_guard lock(mutex_);
    copyOut(m_nickName, out);
}
void LobbyEngine::getPasswordUniCode(uint16_t out[33]) const {
    std::lock_guard lock(mutex_);
    copyOut(m_password, out);
}
void LobbyEngine::getBankPasswordUniCode(uint16_t out[33]) const {
    std::lock_guard lock(mutex_);
    copyOut(m_bankPassword, out);
}
void LobbyEngine::getMachineID(uint16_t out[33]) const {
    std::lock_guard lock(mutex_);
    copyOut(m_machineId, out);
}
void LobbyEngine::setScore(int64_t gold) {
    std::lock_guard lock(mutex_);
    m_score = gold;
}
void LobbyEngine::setNickName(const uint16_t nick[32]) {
    std::lock_guard lock(mutex_);
    m_nickName.copyFrom(nick);
}
void LobbyEngine::setPasswordUniCode(const uint16_t digest[33]) {
    std::lock_guard lock(mutex_);
    m_password.copyFrom(digest);
}
void LobbyEngine::setBankPasswordUniCode(const uint16_t digest[33]) {
    std::lock_guard lock(mutex_);
    m_bankPassword.copyFrom(digest);
}

bool LobbyEngine::getRoomInfo(tagGameServer& out, int index) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<size_t>(index) >= m_roomList.size()) {
        return false;
    }
    out = m_roomList[static_cast<size_t>(index)];
    return true;
}

bool LobbyEngine::getRoomByKind(tagGameServer& out, int kind, int index) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<size_t>(index) >= m_roomList.size()) {
        return false;
    }
    int seen = 0;
    for (const auto& room : m_roomList) {
        if (room.kindId == kind) {
            if (seen == index) {
                out = room;
                return true;
            }
            ++seen;
        }
    }
    return false;
}

size_t LobbyEngine::getRoomCount() const {
    std::lock_guard lock(mutex_);
    return m_roomList.size();
}

int LobbyEngine::getLobbyState() const {
    std::lock_guard lock(mutex_);
    return m_lobbyState;
}

int LobbyEngine::getPendingOp() const {
    std::lock_guard lock(mutex_);
    return m_pendingOp;
}

std::vector<uint8_t> LobbyEngine::getRequestSlot(int op) const {
    std::lock_guard lock(mutex_);
    if (op < 0 || op >= LOBBY_OP_COUNT) {
        return {};
    }
    return m_slots[static_cast<size_t>(op)];
}

void fillVisitorLogonRequest(CMD_MB_LogonOtherPlatform& req, const char* deviceName,
                             const char* uniqueId, const char* machineId, uint32_t channelId,
                             const Digest16& digest) {
    req = CMD_MB_LogonOtherPlatform{};
    req.head = kLogonHead;
    req.platform = 21;
    req.gender = 1;
    req.channelId = channelId;
    auto convert = [](const char* text, auto& field) {
        if (text != nullptr) {
            UTF8toUTF16(text, static_cast<int>(std::strlen(text)) + 1, field.data,
                        static_cast<int>(field.kUnits));
        }
    };
    convert(uniqueId, req.uniqueId);
    convert(deviceName, req.nickName);
    convert(machineId, req.machineId);
    req.password = digest;
    req.bankPassword = digest;
}

Digest16 passwordDigest(std::string_view password) {
    Digest16 d;
    if (!password.empty()) {
        MD5_Encode_UNICODE16(password.data(), password.size(), d.data, Digest16::kUnits);
    }
    return d;
}

Digest16 defaultVisitorPasswordDigest() {
    return passwordDigest(kovi_config::kDefaultVisitorPassword);
}

Digest16 visitorLogonDigest(eng::SettingsStore& store) {
    const auto stored = store.getData("VisitorBankPassword");
    Digest16 d;
    if (!stored.empty()) {
        // Never more than the field's 33 units.
        wire::Reader(stored.data(), stored.size()).utf16(0, d.data, Digest16::kUnits);
        return d;
    }
    d = defaultVisitorPasswordDigest();
    char ascii[33];
    MD5_Encode_ASCII(kovi_config::kDefaultVisitorPassword,
                     std::strlen(kovi_config::kDefaultVisitorPassword), ascii);
    uint8_t bytes[Digest16::kUnits * 2];
    wire::Writer(bytes, sizeof bytes).utf16(0, d.data, Digest16::kUnits);
    store.setData("VisitorBankPassword", bytes, sizeof bytes);
    store.setString("VisitorPasswordASCII", ascii);
    store.flush();
    return d;
}

std::string lobbyServerHost(const char* optionValue, const eng::SettingsStore* store) {
    if (optionValue != nullptr && optionValue[0] != 0) {
        return optionValue;
    }
    if (const char* env = std::getenv("KOVI_LOBBY_HOST"); env != nullptr && env[0] != 0) {
        return env;
    }
    if (store != nullptr) {
        std::string stored = store->getString("lobbyHost");
        if (!stored.empty()) {
            return stored;
        }
    }
    return kovi_config::kDefaultLobbyHost;
}
