#include "GameMode.h"

#include <climits>
#include <cstdlib>

#include "Game/GameWheels.h"
#include "Game/ZarnikGameRoom.h"
#include "LobbyEngine.h"
#include "NetEngine.h"

namespace probe {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr auto kStandUpWait = std::chrono::seconds(5);

const char* phaseName(uint8_t status) {
    switch (status) {
        case GAME_STATUS_FREE:
            return "free";
        case GAME_STATUS_PLAY:
            return "betting";
        default:
            return "result";
    }
}

// What the run has seen, shared by the callbacks (all on this thread).
struct Run {
    int ends = 0;
    bool failed = false;
    bool stoodUp = false;
    bool connected = false;
    bool betsPlaced = false;
};

void placeBets(ZarnikGameRoom* room, const GameArgs& args, Run& run) {
    if (run.betsPlaced) {
        return;
    }
    run.betsPlaced = true;
    for (const auto& bet : args.bets) {
        if (!room->placeJetton(bet.area, bet.amount)) {
            JsonLine("bet_refused")
                .add("area", int{bet.area})
                .add("amount", bet.amount)
                .add("local", true)
                .print();
            run.failed = true;
        }
    }
}

void registerRoom(ZarnikGameRoom* room, const GameArgs& args, Run& run) {
    // The kind's own tables, as its scene hands them over.
    const gamewheels::GameWheel* wheel = gamewheels::ofKind(args.kind);
    room->registWinIndexToJettonAreaFunc(wheel->toJettonArea);
    room->registWinIndexToWheelPosFunc(wheel->toWheelPos);
    room->registConnectedCallback([&run] { run.connected = true; });
    room->registDiscCallback([&run](ENUM_DISC_REASON reason) {
        JsonLine("disconnect").add("reason", static_cast<int>(reason)).print();
        run.failed = true;
    });
    room->registMobileLogonCallback([&run](CMD_MB_LogonRsp rsp) {
        JsonLine line("logon");
        line.add("accepted", rsp.accepted());
        if (!rsp.accepted()) {
            line.add("message", rsp.refusalText(100));
            run.failed = true;
        }
        line.print();
    });
    room->registGameStatusCallback(
        [](CMD_GF_GameStatus s) { JsonLine("status").add("status", int{s.gameStatus}).print(); });
    room->registGameSceneStatusFreeCallback([room](CMD_S_StatusFree s) {
        JsonLine("scene")
            .add("phase", "free")
            .add("seconds", int{s.timeLeave})
            .add("banker_chair", int{s.bankerChair})
            .add("chair", int{room->GetPlayerChairId()})
            .print();
    });
    room->registGameSceneStatusPlayCallback([room, &args, &run](CMD_S_StatusPlay s) {
        JsonLine("scene")
            .add("phase", phaseName(s.gameStatus))
            .add("seconds", int{s.timeLeave})
            .add("banker_chair", int{s.bankerChair})
            .add("chair", int{room->GetPlayerChairId()})
            .print();
        if (s.gameStatus == GAME_STATUS_PLAY) {
            placeBets(room, args, run);
        }
    });
    room->registSubGameFreeCallback(
        [](CMD_S_GameFree f) { JsonLine("free").add("seconds", int{f.timeLeave}).print(); });
    room->registSubGameStartCallback([room, &args, &run](CMD_S_GameStart s) {
        JsonLine("start")
            .add("seconds", int{s.timeLeave})
            .add("banker_chair", int{s.bankerChair})
            .add("bet_limit", s.userMaxScore)
            .print();
        placeBets(room, args, run);
    });
    room->registSubPlaceJettonCallback([room](CMD_S_PlaceJetton b) {
        JsonLine("bet")
            .add("area", int{b.jettonArea})
            .add("amount", b.jettonScore)
            .add("own", b.chairId == room->GetPlayerChairId())
            .print();
    });
    room->registSubPlaceJettonFailCallback([room, &run](CMD_S_PlaceJettonFail f) {
        const bool own = f.chairId == room->GetPlayerChairId();
        JsonLine("bet_refused")
            .add("area", int{f.jettonArea})
            .add("amount", f.jettonScore)
            .add("own", own)
            .print();
        run.failed = run.failed || own;
    });
    room->registSubGameEndCallback([&run, wheel](CMD_S_GameEnd e) {
        // The area is the 0-based betting area of the kind's scene, the wheel
        // its track or ring position.
        JsonLine("end")
            .add("win_index", int{e.winIndex})
            .add("area", wheel->toJettonArea(e.winIndex))
            .add("wheel", wheel->toWheelPos(e.winIndex))
            .add("player_win", e.playerWin)
            .print();
        ++run.ends;
    });
    room->registPlayerScoreCallback(
        [](CMD_GR_MobileUserScore s) { JsonLine("score").add("gold", s.score).print(); });
    room->registSubUserChangeBankerCallback([room](CMD_S_ChangeBanker c) {
        JsonLine("banker")
            .add("chair", int{c.bankerChair})
            .add("system", c.bankerChair == SYSTEM_BANKER_CHAIR)
            .add("own", c.bankerChair == room->GetPlayerChairId())
            .add("gold", c.bankerScore)
            .print();
    });
    room->registPlayerStandupCallback([&run](CMD_GR_UserStatus) {
        JsonLine("standup").print();
        run.stoodUp = true;
    });
}

}  // namespace

bool parseGameBet(const std::string& text, GameBet& out) {
    const auto colon = text.find(':');
    int64_t area = 0;
    int64_t amount = 0;
    if (colon == std::string::npos || !parseInteger(text.substr(0, colon), 1, AREA_COUNT, area) ||
        !parseInteger(text.substr(colon + 1), 1, INT64_MAX, amount)) {
        return false;
    }
    out.area = static_cast<uint8_t>(area);
    out.amount = amount;
    return true;
}

int runGame(const Options& opt, const GameArgs& args) {
    if (gamewheels::ofKind(args.kind) == nullptr) {
        JsonLine("disconnect").add("reason", -1).add("error", "no game of that kind").print();
        return kExitLost;
    }
    const auto signInDeadline = SteadyClock::now() + std::chrono::seconds(30);
    int status = signInVisitor(opt, args.visitor, signInDeadline);
    if (status != kExitOk) {
        return kExitLost;
    }
    LobbyEngine* lobby = LobbyEngine::getInstance();
    tagGameServer server;
    if (!lobby->getRoomByKind(server, args.kind, 0)) {
        JsonLine("disconnect").add("reason", -1).add("error", "no room of that kind").print();
        return kExitLost;
    }
    NetEngine* net = NetEngine::getInstance();
    if (!pump([net] { return net->IsConnectionResourceAvailable(); }, signInDeadline)) {
        JsonLine("disconnect").add("reason", -1).add("error", "lobby link did not end").print();
        return kExitLost;
    }

    ZarnikGameRoom* room = ZarnikGameRoom::getInstance();
    room->registNetEngine(net);
    Run run;
    registerRoom(room, args, run);
    const std::string address = server.address.toUtf8();
    if (!room->connect(address.c_str(), server.port)) {
        JsonLine("disconnect").add("reason", 2).add("error", "connect not started").print();
        return kExitLost;
    }
    const auto end =
        SteadyClock::now() + std::chrono::milliseconds(static_cast<int64_t>(args.seconds * 1000));
    if (!pump([&] { return run.connected || run.failed; }, end) || run.failed) {
        return kExitLost;
    }
    CMD_GR_LogonMobile logon;
    logon.gameKind = static_cast<uint16_t>(args.kind);
    logon.userId = lobby->getUserId();
    lobby->getPasswordUniCode(logon.password.data);
    lobby->getMachineID(logon.machineId.data);
    if (!room->logon(logon)) {
        JsonLine("disconnect").add("reason", 2).add("error", "logon not sent").print();
        return kExitLost;
    }
    pump([&] { return run.failed; }, end);

    if (!run.failed) {
        CMD_GR_UserStandUp up{room->GetPlayerTableId(), room->GetPlayerChairId(), 1};
        if (up.chairId != INVALID_CHAIR && up.tableId != INVALID_TABLE && room->userStandUp(up)) {
            pump([&] { return run.stoodUp || run.failed; }, SteadyClock::now() + kStandUpWait);
        }
    }
    room->disconnect();
    pump([net] { return net->IsConnectionResourceAvailable(); }, SteadyClock::now() + kStandUpWait);
    return !run.failed && run.ends > 0 ? kExitOk : kExitLost;
}

}  // namespace probe
