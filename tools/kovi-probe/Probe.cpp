#include "Probe.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include "LobbyEngine.h"
#include "NetEngine.h"
#include "engine/MainThreadQueue.h"

namespace probe {

std::string jsonEscape(const std::string& text) {
    std::string out;
    for (const unsigned char ch : text) {
        switch (ch) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (ch < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", ch);
                    out += buf;
                } else {
                    out += static_cast<char>(ch);
                }
        }
    }
    return out;
}

JsonLine::JsonLine(const char* event) {
    text_ = "{\"event\":\"" + jsonEscape(event) + "\"";
}

JsonLine& JsonLine::add(const char* key, const std::string& value) {
    text_ += ",\"" + jsonEscape(key) + "\":\"" + jsonEscape(value) + "\"";
    return *this;
}

JsonLine& JsonLine::add(const char* key, int64_t value) {
    text_ += ",\"" + jsonEscape(key) + "\":" + std::to_string(value);
    return *this;
}

JsonLine& JsonLine::add(const char* key, bool value) {
    text_ += ",\"" + jsonEscape(key) + "\":" + (value ? "true" : "false");
    return *this;
}

void JsonLine::print() {
    std::printf("%s}\n", text_.c_str());
    std::fflush(stdout);
}

bool pump(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline) {
    auto& queue = eng::MainThreadQueue::instance();
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // Sleeps until a task is posted (every callback is one); a state of
        // the transport thread (a free connection) is seen within 10 ms.
        if (queue.drain() == 0) {
            queue.waitForTask(std::min(
                deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(10)));
        }
    }
    return true;
}

namespace {

std::string nickOf(const Name16& n) {
    return n.toUtf8();
}

// The disconnect callback every mode shares while it waits.
struct Waiter {
    bool finished = false;
    int status = kExitOk;
};

void watchDisconnect(LobbyEngine* lobby, Waiter& w) {
    lobby->registDiscCallback([&w](ENUM_DISC_REASON reason) {
        JsonLine("disconnect").add("reason", static_cast<int>(reason)).print();
        if (!w.finished) {
            w.finished = true;
            w.status = kExitLost;
        }
    });
}

int timedOut(const Options& opt) {
    JsonLine("disconnect")
        .add("reason", -1)
        .add("timeout", true)
        .add("seconds", int64_t(opt.seconds))
        .print();
    return kExitLost;
}

}  // namespace

int signInVisitor(const Options& opt, const VisitorArgs& visitor,
                  std::chrono::steady_clock::time_point deadline) {
    LobbyEngine* lobby = LobbyEngine::getInstance();
    lobby->registNetEngine(NetEngine::getInstance());
    Waiter w;
    bool refused = false;
    watchDisconnect(lobby, w);
    lobby->registRegistOrLogonCallback([&](CMD_MB_LogonRsp rsp) {
        if (!rsp.accepted()) {
            JsonLine("logon").add("accepted", false).add("message", rsp.refusalText()).print();
            refused = true;
            w.finished = true;
            w.status = kExitRefused;
            return;
        }
        const LobbyLogonSuccess ok = rsp.success();
        JsonLine("logon")
            .add("accepted", true)
            .add("user_id", ok.userId)
            .add("game_id", ok.gameId)
            .add("nickname", nickOf(ok.nickName))
            .add("face_id", int{ok.faceId})
            .add("gold", ok.gold)
            .print();
    });
    lobby->registRoomListCallback([lobby](CMD_MB_RoomList list) {
        for (int i = 0; i < list.count; ++i) {
            tagGameServer room;
            if (lobby->getRoomInfo(room, i)) {
                JsonLine("room")
                    .add("kind", int{room.kindId})
                    .add("address", room.address.toUtf8())
                    .add("port", int{room.port})
                    .print();
            }
        }
    });
    lobby->registListFinCallback([&] {
        JsonLine("lists_done").print();
        w.finished = true;
    });

    const Digest16 digest = visitor.password.empty() ? defaultVisitorPasswordDigest()
                                                     : passwordDigest(visitor.password);
    CMD_MB_LogonOtherPlatform req;
    const std::string unique = visitor.uniqueId.empty() ? visitor.machineId : visitor.uniqueId;
    fillVisitorLogonRequest(req, visitor.deviceName.c_str(), unique.c_str(),
                            visitor.machineId.c_str(), 0, digest);
    if (!lobby->vistorRegist(req, opt.host.c_str(), opt.port)) {
        JsonLine("disconnect").add("reason", 2).add("error", "request not started").print();
        return kExitLost;
    }
    const bool inTime = pump([&] { return w.finished; }, deadline);
    if (refused) {
        // The server closes a refused sign-in; show that close when it comes soon.
        const auto soon =
            std::min(deadline, std::chrono::steady_clock::now() + std::chrono::seconds(2));
        pump(
            [] {
                return NetEngine::getInstance()->IsConnectionResourceAvailable() &&
                       eng::MainThreadQueue::instance().pending() == 0;
            },
            soon);
    }
    lobby->registRegistOrLogonCallback({});
    lobby->registRoomListCallback({});
    lobby->registListFinCallback({});
    if (!inTime) {
        return timedOut(opt);
    }
    return w.status;
}

namespace {

// Whether the lobby did what was asked: the failure kinds, and the answers
// whose result code is not 0.
bool succeeded(const CMD_GP_UserServiceRsp& rsp) {
    const wire::Reader r = rsp.reader();
    switch (rsp.kind) {
        case USER_SERVICE_OPERATE_FAILURE:
        case USER_SERVICE_INSURE_FAILURE:
            return false;
        case USER_SERVICE_TAKE_GOLD:
        case USER_SERVICE_EXCHANGE_SHOP:
            return r.u32(0) == 0;
        case USER_SERVICE_CHECK_IN_RESULT:
            return r.i32(2) == 0;
        default:
            return true;
    }
}

// The service is named by its first word only: what follows it may be a
// password ("password:NEW").
void printAnswer(const std::string& name, const CMD_GP_UserServiceRsp& rsp, LobbyEngine* lobby) {
    JsonLine line("service");
    line.add("service", name).add("outcome", succeeded(rsp) ? "done" : "refused");
    line.add("kind", rsp.kind);
    const wire::Reader r = rsp.reader();
    switch (rsp.kind) {
        case USER_SERVICE_FACE_INFO:
            line.add("face_id", int{r.u16(0)});
            break;
        case USER_SERVICE_INDIVIDUAL:
            line.add("user_id", r.u32(0));
            for (const auto& f : kPersonalDetailFields) {
                if (rsp.hasDetail(f.type)) {
                    line.add(("type" + std::to_string(f.type)).c_str(), rsp.detail(f.type));
                }
            }
            break;
        case USER_SERVICE_INSURE_INFO:
            line.add("gold", r.i64(6)).add("bank_gold", r.i64(14));
            break;
        case USER_SERVICE_INSURE_SUCCESS:
            line.add("user_id", r.u32(0)).add("gold", r.i64(4)).add("bank_gold", r.i64(12));
            break;
        case USER_SERVICE_USER_INFO:
            line.add("user_id", r.u32(0)).add("nickname", rsp.text(4, 32));
            break;
        case USER_SERVICE_CHECK_IN_INFO:
            line.add("checked", r.u8(0) != 0).add("day", int{r.u16(1)});
            break;
        case USER_SERVICE_CHECK_IN_RESULT:
            line.add("result", r.i32(2));
            break;
        default:
            break;
    }
    const std::string message = rsp.message();
    if (!message.empty()) {
        line.add("message", message);
    }
    line.add("kept_gold", lobby->getScore()).add("kept_bank_gold", lobby->getInsureScore());
    line.print();
}

}  // namespace

bool parseInteger(const std::string& text, int64_t lo, int64_t hi, int64_t& out) {
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) {
        return false;
    }
    out = v;
    return true;
}

namespace {

// What a step takes after its name.
enum class Takes { Nothing, Amount, Id, Text, TextAmount };

struct ServiceKind {
    const char* name;
    Takes takes;
};

constexpr ServiceKind kServices[] = {
    {"bank-query", Takes::Nothing},
    {"deposit", Takes::Amount},
    {"withdraw", Takes::Amount},
    {"lookup", Takes::Text},
    {"gift", Takes::TextAmount},
    {"check-in-query", Takes::Nothing},
    {"check-in", Takes::Nothing},
    {"relief", Takes::Nothing},
    {"face", Takes::Id},
    {"nickname", Takes::Text},
    {"details", Takes::Nothing},
    {"exchange", Takes::Id},
    {"trumpet", Takes::Text},
    {"bank-password", Takes::Text},
    {"password", Takes::Text},
};

}  // namespace

bool parseService(const std::string& text, Service& out, std::string& error) {
    const size_t colon = text.find(':');
    out = Service{};
    out.name = text.substr(0, colon);
    const ServiceKind* kind = nullptr;
    for (const auto& k : kServices) {
        if (out.name == k.name) {
            kind = &k;
        }
    }
    if (kind == nullptr) {
        error = "--then: unknown service \"" + out.name + "\"";
        return false;
    }
    // A text runs to the end (a message may hold colons), or to the last
    // colon when an amount follows it.
    const std::string rest = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    std::string amount = rest;
    if (kind->takes == Takes::Text || kind->takes == Takes::TextAmount) {
        const size_t last = kind->takes == Takes::TextAmount ? rest.rfind(':') : rest.size();
        out.text = rest.substr(0, last);
        amount = last < rest.size() ? rest.substr(last + 1) : std::string();
        if (out.text.empty() || (kind->takes == Takes::TextAmount && last == std::string::npos)) {
            error = "--then " + text + ": " + out.name +
                    (kind->takes == Takes::Text ? " wants a text after its colon"
                                                : " wants GAMEID:AMOUNT");
            return false;
        }
    } else if (kind->takes == Takes::Nothing && colon != std::string::npos) {
        error = "--then " + text + ": " + out.name + " takes nothing after its name";
        return false;
    }
    const bool amounts = kind->takes == Takes::Amount || kind->takes == Takes::TextAmount;
    if ((amounts && !parseInteger(amount, INT64_MIN, INT64_MAX, out.number)) ||
        (kind->takes == Takes::Id && !parseInteger(amount, 0, UINT16_MAX, out.number))) {
        error = "--then " + text + ": " + out.name +
                (amounts ? " wants a whole number of gold" : " wants a number from 0 to 65535");
        return false;
    }
    return true;
}

int runServices(const Options& opt, const std::vector<Service>& services,
                const std::string& bankPassword, std::chrono::steady_clock::time_point deadline) {
    LobbyEngine* lobby = LobbyEngine::getInstance();
    NetEngine* net = NetEngine::getInstance();
    Waiter w;
    watchDisconnect(lobby, w);
    std::optional<CMD_GP_UserServiceRsp> answer;
    lobby->registUserServiceCallback([&](CMD_GP_UserServiceRsp rsp) { answer = rsp; });

    for (const Service& service : services) {
        const std::string& name = service.name;
        if (!pump([&] { return w.finished || net->IsConnectionResourceAvailable(); }, deadline)) {
            return timedOut(opt);
        }
        if (w.finished) {
            return w.status;
        }
        const uint32_t userId = lobby->getUserId();
        Digest16 pwd;
        lobby->getPasswordUniCode(pwd.data);
        const Digest16 bank = bankPassword.empty() ? pwd : passwordDigest(bankPassword);
        Digest16 machine;
        lobby->getMachineID(machine.data);
        const char* host = opt.host.c_str();
        const unsigned short port = opt.port;
        bool started = false;
        Digest16 newDigest;
        if (name == "bank-query") {
            CMD_GP_QueryInsureInfo q;
            q.userId = userId;
            q.bankPassword = bank;
            started = lobby->queryUserInsureInfo(q, host, port);
        } else if (name == "deposit" || name == "withdraw") {
            if (name == "deposit") {
                CMD_GP_UserSaveScore q;
                q.userId = userId;
                q.score = service.number;
                started = lobby->saveScore(q, host, port);
            } else {
                CMD_GP_UserTakeScore q;
                q.userId = userId;
                q.score = service.number;
                q.bankPassword = bank;
                started = lobby->takeScore(q, host, port);
            }
        } else if (name == "lookup") {
            CMD_GP_QueryUserInfoRequest q;
            q.gameId = Name16::fromUtf8(service.text);
            started = lobby->queryTransferUserInfo(q, host, port);
        } else if (name == "gift") {
            CMD_GP_UserTransferScore q;
            q.userId = userId;
            q.score = service.number;
            q.bankPassword = bank;
            q.gameId = Name16::fromUtf8(service.text);
            started = lobby->transfer(q, host, port);
        } else if (name == "check-in-query") {
            CMD_GP_QueryCheckIn q;
            q.userId = userId;
            q.password = pwd;
            started = lobby->queryCheckIn(q, host, port);
        } else if (name == "check-in") {
            CMD_GP_WriteCheckIn q;
            q.userId = userId;
            q.password = pwd;
            started = lobby->writeCheckIn(q, host, port);
        } else if (name == "relief") {
            CMD_GP_TakeGold q;
            q.userId = userId;
            q.password = pwd;
            q.machineId = machine;
            started = lobby->takeGold(q, host, port);
        } else if (name == "face") {
            CMD_GP_SystemFaceInfo q;
            q.faceId = static_cast<uint16_t>(service.number);
            q.userId = userId;
            q.password = pwd;
            started = lobby->modifyFace(q, host, port);
        } else if (name == "nickname") {
            CMD_GP_ModifyIndividualUserReq q;
            q.one = 1;
            q.userId = userId;
            q.password = pwd;
            q.nickName = Name16::fromUtf8(service.text);
            started = lobby->modifyIndividual(q, host, port);
        } else if (name == "details") {
            CMD_GP_QueryIndividual q;
            q.userId = userId;
            q.password = pwd;
            started = lobby->queryIndividual(q, host, port);
        } else if (name == "exchange") {
            CMD_GP_ExchangeShop q;
            q.awardId = static_cast<uint16_t>(service.number);
            q.userId = userId;
            q.password = pwd;
            started = lobby->exchangeShop(q, host, port);
        } else if (name == "trumpet") {
            CMD_GP_SendTrumpet q;
            q.userId = userId;
            lobby->getNickName(q.nickName.data);
            q.password = pwd;
            q.message = UINT16_STRING<128>::fromUtf8(service.text);
            started = lobby->sendTrumpet(q, host, port);
        } else if (name == "bank-password" || name == "password") {
            CMD_GP_ModifyInsurePass q;
            q.userId = userId;
            newDigest = passwordDigest(service.text);
            q.newPassword = newDigest;
            if (name == "bank-password") {
                q.oldPassword = bank;
                started = lobby->modifyInsurePwd(q, host, port);
            } else {
                CMD_GP_ModifyLogonPass p;
                p.userId = userId;
                p.newPassword = newDigest;
                p.oldPassword = pwd;
                started = lobby->modifyLogonPwd(p, host, port);
            }
        }
        if (!started) {
            JsonLine("service").add("service", name).add("outcome", "not started").print();
            continue;
        }
        answer.reset();
        if (!pump([&] { return w.finished || answer.has_value(); }, deadline)) {
            return timedOut(opt);
        }
        if (w.finished) {
            return w.status;
        }
        printAnswer(name, *answer, lobby);
        // A changed password is the one later requests carry.
        if (answer->kind == USER_SERVICE_OPERATE_SUCCESS &&
            (name == "password" || name == "bank-password")) {
            lobby->setPasswordUniCode(newDigest.data);
        }
    }
    lobby->registUserServiceCallback({});
    lobby->registDiscCallback({});
    return kExitOk;
}

}  // namespace probe
