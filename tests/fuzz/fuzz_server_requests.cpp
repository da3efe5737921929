// Client requests in any order and shape to the lobby and a game room of the
// server library, through the server's own loop: socketpairs adopted as
// connections, so each request passes the framing, the validation rule and
// the real dispatch. Each input gets fresh servers and accounts, and a manual
// clock that the input moves (round phases, connection deadlines).
//
// Input: ops, each a byte (bits 0-1 the connection: 0 and 1 to the lobby, 2
// and 3 to the room; bits 2-4 what to do; bit 5 which of two accounts) and
// what the op reads after it:
//   0, 1  a request record from a table (a byte), its bytes from the input;
//         op 0 first writes the account's user id, digests, machine id and
//         the other account's game id into it, so that checks pass
//   2     a packet: main, sub and length (16 bits each), then the body
//   3     raw bytes (a length byte, then the bytes), not framed
//   4     moves the clock by a byte x 250 ms
//   5     the client closes the connection
//   6     a heartbeat
//   7     opens the connection without its validation packet
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "AccountStore.h"
#include "GameServer.h"
#include "KoviCipher.h"
#include "LobbyEngine.h"
#include "LobbyServer.h"
#include "Modules.h"
#include "Protocol/BettingRecords.h"
#include "Protocol/GameRoomRecords.h"
#include "Protocol/LobbyRecords.h"
#include "ServerCore.h"
#include "engine/Clock.h"
#include "engine/Log.h"

namespace {

using namespace kovi::server;

struct Known {
    uint16_t kind = 0;
    uint32_t userId = 0;
    uint32_t otherGameId = 0;
    std::string machineId;
    std::string password;
    std::string bankPassword;
};

const std::string kBankDigest = "0123456789abcdef0123456789abcdef";

// Puts what the checks look at into a record that has such fields.
template <typename R>
void authorize(R& r, const Known& k, bool oldIsBank) {
    if constexpr (requires { r.gameKind; }) {
        r.gameKind = k.kind;
    }
    if constexpr (requires { r.userId; }) {
        r.userId = k.userId;
    }
    if constexpr (requires { r.password; }) {
        r.password = decltype(r.password)::fromUtf8(k.password);
    }
    if constexpr (requires { r.bankPassword; }) {
        r.bankPassword = decltype(r.bankPassword)::fromUtf8(k.bankPassword);
    }
    if constexpr (requires { r.oldPassword; }) {
        r.oldPassword = decltype(r.oldPassword)::fromUtf8(oldIsBank ? k.bankPassword : k.password);
    }
    if constexpr (requires { r.machineId; }) {
        r.machineId = decltype(r.machineId)::fromUtf8(k.machineId);
    }
    if constexpr (requires { r.gameId; }) {
        if constexpr (std::is_integral_v<decltype(r.gameId)>) {
            r.gameId = k.otherGameId;
        } else {
            r.gameId = decltype(r.gameId)::fromUtf8(std::to_string(k.otherGameId));
        }
    }
}

struct Request {
    bool toRoom;
    uint16_t mainCmd;
    uint16_t subCmd;
    size_t size;
    std::vector<uint8_t> (*build)(const uint8_t* bytes, const Known* k, bool oldIsBank);
};

template <typename R>
std::vector<uint8_t> build(const uint8_t* bytes, const Known* k, bool oldIsBank) {
    R r = rec::decode<R>(bytes, R::SIZE);
    if (k != nullptr) {
        authorize(r, *k, oldIsBank);
    }
    const auto encoded = rec::encode(r);
    return {encoded.begin(), encoded.end()};
}

template <typename R>
Request lobby(uint16_t mainCmd, uint16_t subCmd) {
    return {false, mainCmd, subCmd, R::SIZE, build<R>};
}

template <typename R>
Request room(uint16_t mainCmd, uint16_t subCmd) {
    return {true, mainCmd, subCmd, R::SIZE, build<R>};
}

std::vector<uint8_t> empty(const uint8_t*, const Known*, bool) {
    return {};
}

// A command without a body.
Request bare(uint16_t mainCmd, uint16_t subCmd) {
    return {true, mainCmd, subCmd, 0, empty};
}

const std::vector<Request>& requests() {
    static const std::vector<Request> table = {
        lobby<CMD_MB_LogonOtherPlatform>(MDM_MB_LOGON, SUB_MB_LOGON_OTHERPLATFORM),
        lobby<CMD_MB_LogonAccounts>(MDM_MB_LOGON, SUB_MB_LOGON_ACCOUNTS),
        lobby<CMD_GP_RegisterAccounts>(MDM_MB_LOGON, SUB_MB_REGISTER_ACCOUNTS),
        lobby<CMD_GP_QueryInsureInfo>(MDM_GP_USER_SERVICE, SUB_GP_QUERY_INSURE_INFO),
        lobby<CMD_GP_UserSaveScore>(MDM_GP_USER_SERVICE, SUB_GP_USER_SAVE_SCORE),
        lobby<CMD_GP_UserTakeScore>(MDM_GP_USER_SERVICE, SUB_GP_USER_TAKE_SCORE),
        lobby<CMD_GP_QueryUserInfoRequest>(MDM_GP_USER_SERVICE, SUB_GP_QUERY_USER_INFO_REQUEST),
        lobby<CMD_GP_UserTransferScore>(MDM_GP_USER_SERVICE, SUB_GP_USER_TRANSFER_SCORE),
        lobby<CMD_GP_ModifyLogonPass>(MDM_GP_USER_SERVICE, SUB_GP_MODIFY_LOGON_PASS),
        lobby<CMD_GP_ModifyInsurePass>(MDM_GP_USER_SERVICE, SUB_GP_MODIFY_INSURE_PASS),
        lobby<CMD_GP_ModifyUnderWrite>(MDM_GP_USER_SERVICE, SUB_GP_MODIFY_UNDER_WRITE),
        lobby<CMD_GP_SystemFaceInfo>(MDM_GP_USER_SERVICE, SUB_GP_SYSTEM_FACE_INFO),
        lobby<CMD_GP_QueryIndividual>(MDM_GP_USER_SERVICE, SUB_GP_QUERY_INDIVIDUAL),
        lobby<CMD_GP_ModifyIndividualUserReq>(MDM_GP_USER_SERVICE, SUB_GP_MODIFY_INDIVIDUAL),
        lobby<CMD_GP_ExchangeShop>(MDM_GP_USER_SERVICE, SUB_GP_EXCHANG_SHOP),
        lobby<CMD_GP_QueryCheckIn>(MDM_GP_USER_SERVICE, SUB_GP_QUERY_CHECK_IN),
        lobby<CMD_GP_WriteCheckIn>(MDM_GP_USER_SERVICE, SUB_GP_WRITE_CHECK_IN),
        lobby<CMD_GP_TakeGold>(MDM_GP_USER_SERVICE, SUB_GP_TAKE_GOLD),
        lobby<CMD_GP_SendTrumpet>(MDM_GP_USER_SERVICE, SUB_GP_SEND_TRUMPET),
        room<CMD_GR_LogonMobile>(MDM_GR_LOGON, SUB_GR_LOGON_MOBILE),
        room<CMD_GR_ChairUserInfoReq>(MDM_GR_USER, SUB_GR_USER_CHAIR_INFO_REQ),
        room<CMD_GR_UserStandUp>(MDM_GR_USER, SUB_GR_USER_STANDUP),
        room<CMD_GF_GameOption>(MDM_GF_FRAME, SUB_GF_GAME_OPTION),
        room<CMD_C_PlaceJetton>(MDM_GF_GAME, SUB_C_PLACE_JETTON),
        bare(MDM_GF_GAME, SUB_C_APPLY_BANKER),
        bare(MDM_GF_GAME, SUB_C_CANCEL_BANKER),
        bare(MDM_GR_USER, SUB_GR_USER_CHAIR_REQ),
        bare(MDM_GF_FRAME, SUB_GF_USER_READY),
    };
    return table;
}

std::vector<uint8_t> validation() {
    std::vector<uint8_t> v(kKoviValidateSize, 0);
    KoviCipher::getInstance()->tcpValidate(reinterpret_cast<char*>(v.data()));
    return v;
}

// The servers of one input.
class World {
public:
    explicit World(uint16_t kind) {
        const std::string digest = defaultVisitorPasswordDigest().toUtf8();
        for (int i = 0; i < 2; ++i) {
            const std::string machine = i == 0 ? "fuzz-a" : "fuzz-b";
            const Account a = accounts_.findOrCreateVisitor(machine, machine, digest);
            accounts_.update(a.userId, [](Account& x) {
                x.gold = 5'000'000;
                x.bankGold = 5'000'000;
                x.bankPassword = kBankDigest;
                return true;
            });
            known_[i] = {kind, a.userId, 0, machine, digest, kBankDigest};
            gameIds_[i] = a.gameId;
        }
        known_[0].otherGameId = gameIds_[1];
        known_[1].otherGameId = gameIds_[0];
        lobby_ = std::make_unique<LobbyService>(accounts_, rooms_);
        lobby_->setToday([] { return int64_t{20000}; });
        GameRoomOptions o;
        o.kind = kind;
        o.freeSeconds = 1;
        o.betSeconds = 2;
        o.resultSeconds = 1;
        o.seed = 1;
        o.bankerMinimum = 1'000'000;
        o.bankerRounds = 2;
        room_ = std::make_unique<GameRoomService>(server_, accounts_, o);
        std::string error;
        server_.listen("127.0.0.1", 0, lobby_.get(), &error);
        server_.listen("127.0.0.1", 0, room_.get(), &error);
    }
    ~World() {
        for (int& fd : clients_) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }

    const Known& known(int i) const { return known_[i]; }

    // The client end of connection `slot`, opened (and validated) on first use.
    int client(int slot, bool validate = true) {
        if (clients_[slot] < 0) {
            int sv[2];
            if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
                return -1;
            }
            ::fcntl(sv[1], F_SETFL, O_NONBLOCK);
            server_.adopt(sv[0], slot < 2 ? 0 : 1);
            clients_[slot] = sv[1];
            if (validate) {
                send(slot, validation());
            }
        }
        return clients_[slot];
    }
    void send(int slot, const std::vector<uint8_t>& bytes) {
        const int fd = client(slot);
        if (fd >= 0 && !bytes.empty()) {
            (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        }
    }
    void close(int slot) {
        if (clients_[slot] >= 0) {
            ::close(clients_[slot]);
            clients_[slot] = -1;
        }
    }
    // A loop turn, then what the server sent is read and dropped.
    void turn() {
        server_.turn(0);
        for (const int fd : clients_) {
            if (fd < 0) {
                continue;
            }
            uint8_t buf[65536];
            while (::recv(fd, buf, sizeof buf, 0) > 0) {
            }
        }
    }

private:
    AccountStore accounts_;
    RoomDirectory rooms_;
    std::unique_ptr<LobbyService> lobby_;
    std::unique_ptr<GameRoomService> room_;
    // Declared last: it goes first, with its connections.
    Server server_;
    std::array<Known, 2> known_{};
    std::array<uint32_t, 2> gameIds_{};
    std::array<int, 4> clients_{-1, -1, -1, -1};
};

eng::ManualClock gClock{std::chrono::hours(1)};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::setLogSink([](eng::LogLevel, const std::string&, const std::string&) {});
    eng::setClock(&gClock);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    gClock.set(std::chrono::hours(1));
    static const uint16_t kKinds[] = {108, 109, 110};
    World world(kKinds[data[0] % 3]);
    size_t at = 1;
    auto left = [&] { return size - at; };
    while (at < size) {
        const uint8_t op = data[at++];
        const int slot = op & 3;
        const Known& k = world.known((op >> 5) & 1);
        switch ((op >> 2) & 7) {
            case 0:
            case 1: {
                if (left() < 1) {
                    break;
                }
                const auto& table = requests();
                const Request& r = table[data[at++] % table.size()];
                std::vector<uint8_t> bytes(data + at, data + at + std::min(r.size, left()));
                at += bytes.size();
                bytes.resize(r.size, 0);
                const auto body = r.build(bytes.data(), ((op >> 2) & 7) == 0 ? &k : nullptr,
                                          r.subCmd == SUB_GP_MODIFY_INSURE_PASS);
                const int target = (r.toRoom ? 2 : 0) + (slot & 1);
                world.send(target, koviPackPacket(r.mainCmd, r.subCmd, body.data(), body.size()));
                break;
            }
            case 2: {
                if (left() < 6) {
                    at = size;
                    break;
                }
                const uint16_t mainCmd = static_cast<uint16_t>(data[at] | data[at + 1] << 8);
                const uint16_t subCmd = static_cast<uint16_t>(data[at + 2] | data[at + 3] << 8);
                const size_t n = std::min<size_t>(data[at + 4] | data[at + 5] << 8, left() - 6);
                at += 6;
                world.send(slot, koviPackPacket(mainCmd, subCmd, data + at, n));
                at += n;
                break;
            }
            case 3: {
                const size_t n = left() > 0 ? std::min<size_t>(data[at], left() - 1) : 0;
                if (left() > 0) {
                    ++at;
                }
                world.send(slot, std::vector<uint8_t>(data + at, data + at + n));
                at += n;
                break;
            }
            case 4:
                if (left() > 0) {
                    gClock.advance(std::chrono::milliseconds(250) * data[at++]);
                }
                break;
            case 5:
                world.close(slot);
                break;
            case 6:
                world.send(slot, koviPackPacket(0, 0, nullptr, 0));
                break;
            case 7:
                world.client(slot, false);
                break;
        }
        world.turn();
    }
    world.turn();
    return 0;
}
