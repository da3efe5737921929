#pragma once
// The process-wide client of the lobby server. Every request uses a connection
// of its own: the screen fills a request record and calls one operation with
// the lobby host and port; the answer comes back as a callback on the main
// thread. One request at a time. It also keeps the signed-in player's account
// and the lobby's room list, read by every screen through the getters.
//
// Threads and locks: requests, getters, setters and registrations run on the
// main thread; the three NetEngineDelegate events run on the connection
// thread with the net-thread mutex held. Lock order: net-thread mutex, then
// the lobby mutex (mutex_); the lobby client never takes the net-thread
// mutex. Callbacks run on the main thread and never under the lobby mutex.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "NetEngine.h"
#include "Protocol/LobbyCmd.h"
#include "Protocol/LobbyRecords.h"
#include "Protocol/Struct.h"

namespace eng {
class SettingsStore;
}

class LobbyEngine final : public NetEngineDelegate {
public:
    enum LobbyState : int { LOBBY_IDLE = 0, LOBBY_CONNECTING = 1, LOBBY_SENT = 2 };

    using DiscCallback = std::function<void(ENUM_DISC_REASON)>;
    using LogonCallback = std::function<void(CMD_MB_LogonRsp)>;
    using RoomListCallback = std::function<void(CMD_MB_RoomList)>;
    using ListFinCallback = std::function<void()>;
    using UserServiceCallback = std::function<void(CMD_GP_UserServiceRsp)>;

    static LobbyEngine* getInstance();
    static void destroyInstance();

    // Tests and tools may make their own; screens use getInstance(). A client
    // of its own must outlive the transport's connection thread (end the
    // transport first, or register another receiver while no connection runs).
    LobbyEngine();
    ~LobbyEngine();
    LobbyEngine(const LobbyEngine&) = delete;
    LobbyEngine& operator=(const LobbyEngine&) = delete;

    // Keeps the engine and makes this client its one receiver.
    void registNetEngine(NetEngine* engine);

    // Each replaces the one callback of its kind; an empty one removes it.
    void registDiscCallback(DiscCallback cb);
    void registRegistOrLogonCallback(LogonCallback cb);
    void registRoomListCallback(RoomListCallback cb);
    void registListFinCallback(ListFinCallback cb);
    void registUserServiceCallback(UserServiceCallback cb);

    // Requests: true when taken and its connection started; false when one is
    // pending, the host does not resolve or the transport cannot connect.
    bool regist(const CMD_GP_RegisterAccounts& req, const char* host, unsigned short port);
    bool vistorRegist(const CMD_MB_LogonOtherPlatform& req, const char* host, unsigned short port);
    bool logon(const CMD_MB_LogonAccounts& req, const char* host, unsigned short port);
    bool queryTransferUserInfo(const CMD_GP_QueryUserInfoRequest& req, const char* host,
                               unsigned short port);
    bool queryUserInsureInfo(const CMD_GP_QueryInsureInfo& req, const char* host,
                             unsigned short port);
    bool saveScore(const CMD_GP_UserSaveScore& req, const char* host, unsigned short port);
    bool takeScore(const CMD_GP_UserTakeScore& req, const char* host, unsigned short port);
    bool takeGold(const CMD_GP_TakeGold& req, const char* host, unsigned short port);
    bool queryCheckIn(const CMD_GP_QueryCheckIn& req, const char* host, unsigned short port);
    bool writeCheckIn(const CMD_GP_WriteCheckIn& req, const char* host, unsigned short port);
    bool transfer(const CMD_GP_UserTransferScore& req, const char* host, unsigned short port);
    bool modifyLogonPwd(const CMD_GP_ModifyLogonPass& req, const char* host, unsigned short port);
    bool modifyInsurePwd(const CMD_GP_ModifyInsurePass& req, const char* host, unsigned short port);
    bool modifyUnderWrite(const CMD_GP_ModifyUnderWrite& req, const char* host,
                          unsigned short port);
    bool modifyFace(const CMD_GP_SystemFaceInfo& req, const char* host, unsigned short port);
    bool modifyIndividual(const CMD_GP_ModifyIndividualUserReq& form, const char* host,
                          unsigned short port);
    bool queryIndividual(const CMD_GP_QueryIndividual& req, const char* host, unsigned short port);
    bool exchangeShop(const CMD_GP_ExchangeShop& req, const char* host, unsigned short port);
    bool sendTrumpet(const CMD_GP_SendTrumpet& req, const char* host, unsigned short port);

    // Getters: copies taken under the mutex.
    uint16_t getFaceId() const;
    uint8_t getGender() const;
    uint32_t getUserId() const;
    uint32_t getGameId() const;
    uint32_t getExperience() const;
    int64_t getScore() const;
    int64_t getInsureScore() const;
    // Copy at most N - 1 units and a zero into the caller's array.
    void getAccounts(uint16_t out[32]) const;
    void getNickName(uint16_t out[32]) const;
    void getPasswordUniCode(uint16_t out[33]) const;
    void getBankPasswordUniCode(uint16_t out[33]) const;
    void getMachineID(uint16_t out[33]) const;
    void setScore(int64_t gold);
    void setNickName(const uint16_t nick[32]);
    void setPasswordUniCode(const uint16_t digest[33]);
    void setBankPasswordUniCode(const uint16_t digest[33]);

    // Rooms: the index-th of the list, or the index-th of one kind.
    bool getRoomInfo(tagGameServer& out, int index) const;
    bool getRoomByKind(tagGameServer& out, int kind, int index) const;
    size_t getRoomCount() const;

    // Tests and the probe.
    int getLobbyState() const;
    int getPendingOp() const;
    // The bytes kept for an operation's request (its slot), as they go out.
    std::vector<uint8_t> getRequestSlot(int op) const;

    // NetEngineDelegate: connection thread, net-thread mutex held.
    void onServerConnected() override;
    void onServerDisconnected(ENUM_DISC_REASON reason) override;
    void onServerMessageReceived(int mainCmd, int subCmd, char* body, int length) override;

private:
    struct Callbacks;

    bool takeRequest(int op, std::vector<uint8_t> bytes, const char* host, unsigned short port);
    void onLogonMessage(int sub, const uint8_t* body, size_t length);
    void onListMessage(int sub, const uint8_t* body, size_t length);
    void onUserServiceMessage(int sub, const uint8_t* body, size_t length);
    // Lobby mutex held.
    void endRequestLocked();

    template <typename Member, typename... Args>
    void post(Member member, Args... args);

    mutable std::mutex mutex_;  // the lobby mutex: guards everything below
    std::vector<tagGameServer> m_roomList;
    uint16_t m_faceId = 0xFFFF;
    uint8_t m_gender = 0xFF;
    uint32_t m_userId = 0xFFFFFFFFu;
    uint32_t m_gameId = 0xFFFFFFFFu;
    uint32_t m_experience = 0;
    Name16 m_accounts;
    Name16 m_nickName;
    Digest16 m_password;
    Digest16 m_bankPassword;
    Digest16 m_machineId;
    int64_t m_score = -1;
    int64_t m_insureScore = -1;
    NetEngine* m_netEngine = nullptr;
    int m_lobbyState = LOBBY_IDLE;
    int m_pendingOp = LOBBY_OP_NONE;
    std::vector<std::vector<uint8_t>> m_slots;
    // Shared with posted results, so a result that runs after this client is
    // gone finds no callback instead of a freed object.
    std::shared_ptr<Callbacks> callbacks_;
};

// The visitor sign-in record as the loading scene and the visitor dialog send
// it (and the probe): head values, gender 1, the device's ids converted into
// their fields, the digest in both digest fields.
void fillVisitorLogonRequest(CMD_MB_LogonOtherPlatform& req, const char* deviceName,
                             const char* uniqueId, const char* machineId, uint32_t channelId,
                             const Digest16& digest);

// The digest form of a password as typed (UTF-8), 32 digits and a zero unit.
Digest16 passwordDigest(std::string_view password);
// The digest of the built-in default visitor password (a build setting).
Digest16 defaultVisitorPasswordDigest();
// The digest the automatic visitor sign-in sends: the one stored under
// "VisitorBankPassword", else the default's, which is then stored with its
// ASCII form under "VisitorPasswordASCII" and flushed.
Digest16 visitorLogonDigest(eng::SettingsStore& store);

// The lobby server host: the command-line value when given, else the
// environment variable KOVI_LOBBY_HOST, else the settings key "lobbyHost",
// else the build's default (127.0.0.1).
std::string lobbyServerHost(const char* optionValue, const eng::SettingsStore* store);
