#pragma once
// The client of one game server: opens the connection through the network
// engine, logs the player on as a mobile user, follows the room's
// configuration, user and game-frame messages, keeps the player's and the
// banker's data and the last 50 trumpets, and hands every result to the
// screens on the main thread through one registered callback per kind.
// Abstract: the betting game's messages belong to ZarnikGameRoom.
//
// Threads: registration, requests, connect/disconnect and the getters run on
// the main thread; the three NetEngineDelegate events and every handler run
// on the connection thread.
//
// Lock order: the transport's net-thread mutex, then the room lock
// (m_gameRoomLock), then the lobby mutex (the handlers write the lobby
// client's gold while they hold the room lock), then the innermost ones
// (background mark, network log, main-thread queue). No code takes the room
// lock while it holds the lobby mutex.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "BackGroundLock.h"
#include "NetEngine.h"
#include "Protocol/DiscReason.h"
#include "Protocol/GameRoomRecords.h"
#include "Protocol/LobbyRecords.h"
#include "Protocol/Struct.h"
#include "engine/MainThreadQueue.h"

class GameRoom : public NetEngineDelegate {
public:
    enum RoomState : int { ROOM_IDLE = 0, ROOM_CONNECTING = 1, ROOM_CONNECTED = 2 };
    enum LastRequest : int {
        REQ_NONE = -1,
        REQ_CONNECT = 0,
        REQ_DISCONNECT = 1,
        REQ_LOGON = 2,
        REQ_GAME_OPTION = 3,
        REQ_USER_INFO = 5,
        REQ_READY = 6,
        REQ_CHANGE_CHAIR = 7,
        REQ_STAND_UP = 8,
        // The betting requests leave the last request as it was.
        REQ_KEEP = -2,
    };
    // No disconnect seen yet.
    static constexpr ENUM_DISC_REASON kNoDiscReason = static_cast<ENUM_DISC_REASON>(5);
    static constexpr size_t kMaxTrumpets = 50;

    void registNetEngine(NetEngine* engine);

    // Main thread. Each replaces the callback of its kind; an empty one
    // removes it, and a result posted earlier then runs nothing.
    void registConnectedCallback(std::function<void()> cb);
    void registDiscCallback(std::function<void(ENUM_DISC_REASON)> cb);
    void registMobileLogonCallback(std::function<void(CMD_MB_LogonRsp)> cb);
    void registRoomConfigCallback(std::function<void(CMD_GR_ConfigServer)> cb);
    void registPlayerInfoCallback(std::function<void(CMD_GR_UserInfo)> cb);
    void registBankerInfoCallback(std::function<void(CMD_GR_UserInfo)> cb);
    void registPlayerStandupCallback(std::function<void(CMD_GR_UserStatus)> cb);
    void registPlayerScoreCallback(std::function<void(CMD_GR_MobileUserScore)> cb);
    void registBankerScoreCallback(std::function<void(CMD_GR_MobileUserScore)> cb);
    void registGameStatusCallback(std::function<void(CMD_GF_GameStatus)> cb);
    void registSystemMessageCallback(std::function<void(CMD_CM_SystemMessage)> cb);
    void registUserReqFailCallback(std::function<void(CMD_GR_RequestFailure)> cb);
    void registTrumpetCallback(std::function<void(CMD_GR_S_SendTrumpet)> cb);

    // Main thread.
    bool connect(const char* host, uint16_t port);
    bool disconnect();

    // Main thread. Each sends only while the room is connected.
    bool logon(CMD_GR_LogonMobile& req);
    bool gameOption(CMD_GF_GameOption& option);
    bool reqUserInfo(CMD_GR_ChairUserInfoReq& req);
    bool userStandUp(CMD_GR_UserStandUp& req);
    bool userChangeChairReq();
    bool userReady();

    // Trumpets, oldest first.
    void getTrumpets(std::vector<CMD_GR_S_SendTrumpet>& out);
    void AddTrumpet(CMD_GR_S_SendTrumpet trumpet);
    void saveMessages();
    void loadMessages();

    // Getters: copies under the room lock.
    uint32_t GetPlayerId();
    uint16_t GetPlayerChairId();
    uint16_t GetPlayerTableId();
    uint8_t GetPlayerStatus();
    int64_t GetPlayerScore();
    int64_t GetPlayerWinScore();
    int64_t GetPlayerTotalWinScore();
    int64_t GetPlayerReturnScore();
    bool GetPlayerNickName(UINT16_STRING<32>& out);
    uint16_t GetBankerChair();
    uint16_t GetBankerTable();
    uint16_t GetBankerTime();
    int64_t GetBankerWinScore();
    int64_t GetBankerTotalWinScore();
    int64_t GetBankerScore();
    uint16_t GetBankerFaceId();
    bool GetSysBanker();
    bool GetBankerNickName(UINT16_STRING<32>& out);
    bool GetRoomName(UINT16_STRING<32>& out);
    ENUM_DISC_REASON GetDiscReason();
    bool isSysBanker();
    void SetBankerNickName(const uint16_t (&nick)[32]);
    // Tests and the probe.
    int GetRoomState();

    // NetEngineDelegate: connection thread, net-thread mutex held.
    void onServerConnected() override;
    void onServerDisconnected(ENUM_DISC_REASON reason) override;
    void onServerMessageReceived(int mainCmd, int subCmd, char* body, int length) override;

protected:
    GameRoom();
    ~GameRoom();
    GameRoom(const GameRoom&) = delete;
    GameRoom& operator=(const GameRoom&) = delete;

    // Connection thread, room lock held.
    virtual void OnEventGameMessage(uint16_t sub, const void* data, uint16_t size) = 0;
    virtual void OnEventSceneMessage(const void* data, uint16_t size) = 0;
    // Room lock held.
    virtual void clearGameRecords() = 0;

    // Holds the net-thread mutex and then the room lock, in that order.
    class SendLock {
    public:
        explicit SendLock(NetEngine* engine);
        ~SendLock();
        SendLock(const SendLock&) = delete;
        SendLock& operator=(const SendLock&) = delete;

    private:
        NetEngine* engine_;
        std::unique_lock<std::mutex> room_;
    };
    // Both locks held: sends while connected, else refuses.
    bool sendRequestLocked(int lastRequest, uint16_t mainCmd, uint16_t subCmd, const void* data,
                           size_t length);
    // Main thread. Takes both locks; when `allowed` (run under them) agrees
    // and the room is connected, sends and then runs `sent`, still under them.
    bool sendRequest(int lastRequest, uint16_t mainCmd, uint16_t subCmd, const void* data,
                     size_t length, const std::function<bool()>& allowed = {},
                     const std::function<void()>& sent = {});
    // The engine, checked: a request before registNetEngine is a programming error.
    NetEngine* engineForRequest();

    // Room lock held. Queues a call of the callback `slot` of `callbacks` to
    // the main thread when one is registered now and, unless the result is
    // always delivered, the application is in front. The call reads the slot
    // again when it runs, so a callback removed in between is not called.
    template <typename Callbacks, typename Fn, typename... Args>
    static void post(const std::shared_ptr<Callbacks>& callbacks, Fn Callbacks::*slot,
                     bool evenInBackground, Args... args) {
        if (!((*callbacks).*slot)) {
            return;
        }
        if (!evenInBackground && BackGroundLock::getInstance()->isRunningBackground()) {
            return;
        }
        eng::runOnMainThread([callbacks, slot, args...] {
            const Fn& cb = (*callbacks).*slot;
            if (cb) {
                cb(args...);
            }
        });
    }
    template <typename Callbacks, typename Fn>
    static void replace(const std::shared_ptr<Callbacks>& callbacks, Fn Callbacks::*slot, Fn cb) {
        std::lock_guard<std::mutex> lock(m_gameRoomLock);
        (*callbacks).*slot = std::move(cb);
    }

    // Guards every member of the room and of the derived client. Lock order:
    // net-thread mutex, then this, then the lobby mutex; never the other way.
    static std::mutex m_gameRoomLock;

    // State shared with the derived client; room lock held.
    NetEngine* m_netEngine = nullptr;
    int m_roomState = ROOM_IDLE;
    int m_lastRequest = REQ_NONE;
    int m_gameStatus = -1;
    CMD_GF_GameOption m_gameOption{0, 0xFFFFFFFF, 0xFFFFFFFF};
    CMD_GR_ConfigServer m_config;
    UINT16_STRING<32> m_roomName;
    UserHead m_player;
    UINT16_STRING<32> m_playerNickName;
    int64_t m_playerWin = 0;
    int64_t m_playerTotalWin = 0;
    int64_t m_playerReturn = 0;
    uint32_t m_bankerUserId = INVALID_USER_ID;
    uint16_t m_bankerFaceId = 0xFFFF;
    uint16_t m_bankerTable = INVALID_TABLE;
    uint16_t m_bankerChair = INVALID_CHAIR;
    uint16_t m_bankerTime = 0;
    int64_t m_bankerWin = 0;
    int64_t m_bankerTotalWin = 0;
    int64_t m_bankerScore = 0;
    bool m_sysBanker = false;
    UINT16_STRING<32> m_bankerNickName;
    ENUM_DISC_REASON m_discReason = kNoDiscReason;
    bool m_totalWinStarted = false;
    bool m_gameOptionSent = false;
    std::vector<CMD_GR_S_SendTrumpet> m_trumpets;

private:
    struct Callbacks {
        std::function<void()> connected;
        std::function<void(ENUM_DISC_REASON)> disconnected;
        std::function<void(CMD_MB_LogonRsp)> mobileLogon;
        std::function<void(CMD_GR_ConfigServer)> roomConfig;
        std::function<void(CMD_GR_UserInfo)> playerInfo;
        std::function<void(CMD_GR_UserInfo)> bankerInfo;
        std::function<void(CMD_GR_UserStatus)> playerStandup;
        std::function<void(CMD_GR_MobileUserScore)> playerScore;
        std::function<void(CMD_GR_MobileUserScore)> bankerScore;
        std::function<void(CMD_GF_GameStatus)> gameStatus;
        std::function<void(CMD_CM_SystemMessage)> systemMessage;
        std::function<void(CMD_GR_RequestFailure)> requestFailure;
        std::function<void(CMD_GR_S_SendTrumpet)> trumpet;
    };

    // Connection thread, room lock held.
    void onLogonMessage(int sub, const uint8_t* body, size_t length);
    void onConfigMessage(int sub, const uint8_t* body, size_t length);
    void onUserMessage(int sub, const uint8_t* body, size_t length);
    void onUserEnter(const uint8_t* body, size_t length);
    void onUserScore(const uint8_t* body, size_t length);
    void onUserStatus(const uint8_t* body, size_t length);
    void onFrameMessage(int sub, const uint8_t* body, size_t length);
    void pushTrumpetLocked(const CMD_GR_S_SendTrumpet& trumpet);

    // Shared with posted results, so a result that runs after the room is
    // gone finds no callback instead of a freed object.
    std::shared_ptr<Callbacks> callbacks_ = std::make_shared<Callbacks>();
};
