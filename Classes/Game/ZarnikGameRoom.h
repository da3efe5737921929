#pragma once
// The client of the betting game that the three game scenes share: the
// betting messages (main command 200), the game scene, the per-area bet
// totals, the banker applicants, the result history, the mapping of the
// server's winning index to the scene's wheel and area, the bet and banker
// requests and the background and foreground notices. The connection, the
// logon and the player's and banker's data are GameRoom's.
//
// Threads and locks as in GameRoom: the handlers run on the connection thread
// under the room lock; everything public runs on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "GameRoom.h"
#include "Protocol/BettingRecords.h"

class ZarnikGameRoom final : public GameRoom {
public:
    static constexpr size_t kMaxGameRecords = 65;
    // More applicants than a room has chairs: a server that keeps sending
    // applications cannot grow the list without bound.
    static constexpr size_t kMaxApplicants = 512;
    static constexpr uint8_t kNoWinPosition = 255;

    // Both run on the connection thread under the room lock: pure lookups of
    // constant tables that touch no screen and call nothing of the room.
    using WinIndexMap = std::function<int(uint8_t)>;

    static ZarnikGameRoom* getInstance();
    static void destroyInstance();

    // Main thread. Each replaces the callback of its kind; an empty one removes it.
    void registSubGameFreeCallback(std::function<void(CMD_S_GameFree)> cb);
    void registSubGameStartCallback(std::function<void(CMD_S_GameStart)> cb);
    void registSubGameEndCallback(std::function<void(CMD_S_GameEnd)> cb);
    void registSubPlaceJettonCallback(std::function<void(CMD_S_PlaceJetton)> cb);
    void registSubUserApplyBankerCallback(std::function<void(CMD_S_ApplyBanker)> cb);
    void registSubUserCancelBankerCallback(std::function<void(CMD_S_CancelBanker)> cb);
    void registSubUserChangeBankerCallback(std::function<void(CMD_S_ChangeBanker)> cb);
    void registSubGameRecordCallback(std::function<void(tagServerGameRecord)> cb);
    void registSubPlaceJettonFailCallback(std::function<void(CMD_S_PlaceJettonFail)> cb);
    void registSubEndAreaScoreCallback(std::function<void(CMD_S_AllJettonScore)> cb);
    void registGameSceneStatusFreeCallback(std::function<void(CMD_S_StatusFree)> cb);
    void registGameSceneStatusPlayCallback(std::function<void(CMD_S_StatusPlay)> cb);
    void registGameEnterForegroundCallback(std::function<void()> cb);
    void registGameEnterBackgroundCallback(std::function<void()> cb);
    void registWinIndexToJettonAreaFunc(WinIndexMap fn);
    void registWinIndexToWheelPosFunc(WinIndexMap fn);

    // Main thread. True only when the request went out.
    bool placeJetton(uint8_t jettonArea, int64_t amount);
    bool applyBanker();
    void cancelBanker();

    // Main thread; copies under the room lock. out[0] is left untouched.
    void getPlayerJettons(int64_t (&out)[AREA_SLOTS]);
    void getPlayerLastJettons(int64_t (&out)[AREA_SLOTS]);
    void getAllJettons(int64_t (&out)[AREA_SLOTS]);
    void getBankerApplicants(std::vector<CMD_S_ApplyBanker>& out);
    bool isPlayerInBankerApplicantsList();
    void getGameRecords(std::vector<tagServerGameRecord>& out);
    uint8_t getWinNo();
    int getGameStatus();
    int getLastGameStatusWhenEnterBackground();

    // Main thread, called by the application object around the background mark.
    void EnterBackground();
    void EnterForeground();

protected:
    void OnEventGameMessage(uint16_t sub, const void* data, uint16_t size) override;
    void OnEventSceneMessage(const void* data, uint16_t size) override;
    void clearGameRecords() override;

private:
    struct Callbacks {
        std::function<void(CMD_S_GameFree)> gameFree;
        std::function<void(CMD_S_GameStart)> gameStart;
        std::function<void(CMD_S_PlaceJetton)> placeJetton;
        std::function<void(CMD_S_GameEnd)> gameEnd;
        std::function<void(CMD_S_ApplyBanker)> applyBanker;
        std::function<void(CMD_S_CancelBanker)> cancelBanker;
        std::function<void(CMD_S_ChangeBanker)> changeBanker;
        std::function<void(tagServerGameRecord)> gameRecord;
        std::function<void(CMD_S_PlaceJettonFail)> placeJettonFail;
        std::function<void(CMD_S_AllJettonScore)> allJettonScore;
        std::function<void(CMD_S_StatusFree)> statusFree;
        std::function<void(CMD_S_StatusPlay)> statusPlay;
        std::function<void()> enterForeground;
        std::function<void()> enterBackground;
    };
    // What a winning index maps to, once both maps accepted it.
    struct WinMapping {
        int wheelPos = -1;
        int area = -1;
    };

    ZarnikGameRoom() = default;
    ~ZarnikGameRoom();

    // Room lock held.
    void onGameFree(const uint8_t* body);
    void onGameStart(const uint8_t* body);
    void onPlaceJetton(const uint8_t* body);
    void onGameEnd(const uint8_t* body);
    void onApplyBanker(const uint8_t* body);
    void onChangeBanker(const uint8_t* body);
    void onGameRecords(const uint8_t* body, size_t size);
    void onPlaceJettonFail(const uint8_t* body);
    void onCancelBanker(const uint8_t* body);
    void onAllJettonScore(const uint8_t* body);
    void onStatusFree(const uint8_t* body, size_t size);
    void onStatusPlay(const uint8_t* body, size_t size);
    bool mapWinIndex(uint8_t winIndex, const char* what, WinMapping& out) const;
    // The player's stakes on all areas with `stakeOnArea` on `area`; saturates.
    int64_t stakesWith(uint8_t area, int64_t stakeOnArea) const;
    void removeApplicant(const UINT16_STRING<32>& nickName);
    void pushRecord(const tagServerGameRecord& record);
    void clearAreaBets();

    static ZarnikGameRoom* gZarnikGameRoom;

    std::shared_ptr<Callbacks> callbacks_ = std::make_shared<Callbacks>();
    WinIndexMap m_winIndexToJettonAreaFunc;
    WinIndexMap m_winIndexToWheelPosFunc;
    int64_t m_playerBetLimit = 0;
    int64_t m_areaLimit = 0;
    int64_t m_bankerMinimum = 0;
    int64_t m_playerJettons[AREA_SLOTS] = {};
    int64_t m_playerLastJettons[AREA_SLOTS] = {};
    int64_t m_allJettons[AREA_SLOTS] = {};
    uint8_t m_winPosition = kNoWinPosition;
    std::vector<CMD_S_ApplyBanker> m_applicants;
    std::vector<tagServerGameRecord> m_gameRecords;
    int m_lastBackgroundStatus = -1;
    // The player's win of the current round is already in the total: a round
    // end and a result-phase scene of the same round count it once.
    bool m_roundWinCounted = false;
};
