/*
 * Answers the lobby's sign-in and user-service packets from a shared account store, and sets up
 * the listener that feeds them in. A packet is first sorted by main command, then by sub command;
 * its body is decoded into a fixed-size record, checked against the account, applied through a
 * store update and answered on the same connection. Accounts looked up here are copies, so a
 * change that depends on a balance, a count or an old password tests it again inside the update
 * callback. Password checks go through one guard, whose refusal text is empty on success.
 * Returning false means that the packet's shape or command is not known, while a refused request
 * is answered and returns true.
 */
#include "LobbyServer.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "LobbyEngine.h"
#include "engine/Log.h"

namespace kovi::server {

namespace {

constexpr const char* kTag = "lobby";
// The client shows at most 49 characters of an answer's text: the texts here
// stay shorter.

template <typename R>
std::optional<R> take(std::span<const uint8_t> body) {
    // Only a body of exactly the record's size is decoded; one byte more or less gives nullopt,
    // which the handlers turn into a false return.
    if (body.size() != R::SIZE) {
        return std::nullopt;
    }
    return rec::decode<R>(body.data(), body.size());
}

// The callers here pass code 0 for a request that was done and 1 for a refused one.
void sendResult(Connection& c, int sub, uint32_t code, const std::string& text) {
    CMD_GP_OperateResult r;
    r.code = code;
    r.message = UINT16_STRING<128>::fromUtf8(text);
    sendWithText(c, MDM_GP_USER_SERVICE, sub, r);
}

// Passwords are compared and stored in this text form, so digests from requests pass through here
// before they meet an account's.
std::string digestText(const Digest16& d) {
    return d.toUtf8();
}

// A game id typed as decimal text; 0 when it is not one.
uint32_t parseGameId(const Name16& text) {
    const std::string s = text.toUtf8();
    // The digit test keeps out signs and spaces, which strtoull would accept. Ten digits are
    // enough for 4294967295, the largest id, and too few to overflow 64 bits.
    if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    const unsigned long long v = std::strtoull(s.c_str(), nullptr, 10);
    // Ten digits can still exceed 32 bits: "4294967296" gives 0 here instead of being cut down to
    // another player's id.
    return v > 0xFFFFFFFFull ? 0 : static_cast<uint32_t>(v);
}

// Moves a positive amount from one of the account's purses to the other.
bool moveGold(AccountStore& store, uint32_t userId, int64_t amount, int64_t Account::*from,
              int64_t Account::*to) {
    // The sign is tested before the store is touched, because a negative amount would pass the
    // balance test and move gold the opposite way. The member pointers choose the direction, so
    // deposit and withdrawal share this code.
    return amount > 0 && store.update(userId, [&](Account& a) {
        int64_t sum;
        // Both the balance and the overflow of the receiving purse are tested before either is
        // written, so a refusal leaves the two unchanged. Moving 300 from a purse of 500 to one of
        // 200 leaves 200 and 500.
        if (a.*from < amount || !addChecked(a.*to, amount, sum)) {
            return false;
        }
        a.*from -= amount;
        a.*to = sum;
        return true;
    });
}

// What every visitor signs in with before choosing a password: anyone may
// send it, so it opens no bank.
const std::string& defaultDigest() {
    // Worked out on the first call and kept, so the returned reference stays valid for later
    // callers.
    static const std::string d = digestText(defaultVisitorPasswordDigest());
    return d;
}

using Secret = LogonGuard::Secret;

// "YYYY-MM-DD HH:MM:SS" in UTC.
std::string nowText() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    // gmtime_r fills the local tm, where gmtime would use a buffer shared by the whole process.
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

int64_t dayNumber() {
    using namespace std::chrono;
    // Whole hours since the epoch divided by 24, so the number steps at midnight UTC: 29 hours
    // after the epoch gives day 1.
    return duration_cast<hours>(system_clock::now().time_since_epoch()).count() / 24;
}

}  // namespace

// The store and the room directory are kept by reference and must outlive the service. The clock
// starts as the real UTC day and stays replaceable through setToday.
LobbyService::LobbyService(AccountStore& accounts, RoomDirectory& rooms,
                           std::shared_ptr<LogonGuard> guard)
    : accounts_(accounts), rooms_(rooms), guard_(std::move(guard)), today_(dayNumber) {}

uint16_t LobbyService::checkInDayOf(const Account& a, int64_t today) {
    // Once today is claimed the stored day is the answer, so asking again does not move the series
    // on.
    if (a.lastCheckInDay == today) {
        return a.checkInDays;
    }
    // A missed day, or a finished week, starts the series again.
    const bool running = a.lastCheckInDay == today - 1 && a.checkInDays < 7;
    // With a last claim on day 100 and a count of 3, day 101 gives 4, while day 102 gives 1
    // because a day was missed. A count of 7 gives 1 on the next day too.
    return running ? static_cast<uint16_t>(a.checkInDays + 1) : uint16_t{1};
}

std::string LobbyService::checkDigest(const Account& a, LogonGuard::Secret secret,
                                      const Digest16& given, const char* what, const char* wrong) {
    // The secret selects which stored digest is compared, and goes to the guard together with the
    // user id. The guard's text is passed on unchanged, so callers need only test whether it is
    // empty.
    return guard_->check(a.userId, secret, secret == Secret::Bank ? a.bankPassword : a.password,
                         digestText(given), what, wrong);
}

// Logged once the changes the answer tells of, or read, are on disk: a
// request is "done" only when it is kept.
void LobbyService::logRequest(const Connection& c, const char* what, uint32_t userId,
                              const std::string& result) {
    // The callback may run after this call has returned, so it takes the connection's id and not
    // the connection, and copies the result. `what` is kept as a bare pointer: pass a string
    // literal or other text that outlives the callback.
    accounts_.whenSeenDurable([id = c.id(), what, userId, result] {
        eng::logPrint(eng::LogLevel::Info, kTag, "conn %llu: %s user %u: %s",
                      static_cast<unsigned long long>(id), what, userId, result.c_str());
    });
}

bool LobbyService::onPacket(Connection& c, uint16_t mainCmd, uint16_t subCmd,
                            std::span<const uint8_t> body) {
    switch (mainCmd) {
        case MDM_MB_LOGON:
            return onLogon(c, subCmd, body);
        case MDM_GP_USER_SERVICE:
            return onUserService(c, subCmd, body);
        default:
            return false;
    }
}

// The success record goes out first, then the room list, then the finish mark. Visitor, account
// and registration sign-ins all end here once they are accepted.
void LobbyService::acceptLogon(Connection& c, const Account& a) {
    LobbyLogonSuccess ok;
    ok.faceId = a.faceId;
    ok.gender = a.gender;
    ok.userId = a.userId;
    ok.gameId = a.gameId;
    ok.experience = a.experience;
    ok.gold = a.gold;
    ok.nickName = Name16::fromUtf8(a.nickName);
    sendRecord(c, MDM_MB_LOGON, SUB_MB_LOGON_SUCCESS, ok);

    std::vector<uint8_t> list;
    // Encoded records are joined end to end with no count in front, so the list's length is what
    // tells how many there are. With no rooms an empty list is still sent, followed by the finish
    // mark.
    for (const auto& room : rooms_.rooms()) {
        tagGameServer s;
        s.kindId = room.kind;
        s.port = room.port;
        s.address = Name16::fromUtf8(room.host);
        const auto bytes = rec::encode(s);
        list.insert(list.end(), bytes.begin(), bytes.end());
    }
    c.send(MDM_MB_SERVER_LIST, SUB_MB_LIST_SERVER, list);
    c.send(MDM_MB_SERVER_LIST, SUB_MB_LIST_FINISH);
    // Ties the connection to the account that has just signed in; a refused sign-in never gets
    // this far.
    c.tag = a.userId;
}

// Unlike a refused user-service request, a refused sign-in or registration also ends the
// connection. The answer is sent before the close is asked for, so that the client can show the
// reason.
void LobbyService::refuseLogon(Connection& c, const char* text) {
    LobbyLogonFailure no;
    no.code = 1;
    no.message = UINT16_STRING<128>::fromUtf8(text);
    sendWithText(c, MDM_MB_LOGON, SUB_MB_LOGON_FAILURE, no);
    c.closeAfterSend();
}

bool LobbyService::onLogon(Connection& c, uint16_t sub, std::span<const uint8_t> body) {
    if (sub == SUB_MB_LOGON_OTHERPLATFORM) {
        const auto req = take<CMD_MB_LogonOtherPlatform>(body);
        if (!req) {
            return false;
        }
        const std::string machine = req->machineId.toUtf8();
        // The machine id is the key a visitor's account is found by. Without this test, devices
        // that send no id would all end up in one account.
        if (machine.empty()) {
            logRequest(c, "visitor sign-in", 0, "refused, no machine id");
            refuseLogon(c, "The device has no machine id.");
            return true;
        }
        // A new machine id signs in with the default password; an account is
        // made only for a sign-in that is accepted.
        const std::string digest = digestText(req->password);
        const auto known = accounts_.findByMachineId(machine);
        // Three cases: a known machine is checked against its account through the guard, a new one
        // with any digest but the default is refused, and a new one with the default passes with
        // an empty text. A visitor who has changed the password therefore needs the new one from
        // then on.
        const std::string refused =
            known ? checkDigest(*known, Secret::SignIn, req->password, "visitor sign-in",
                                "The visitor password is wrong.")
            : digest != defaultDigest() ? "The visitor password is wrong."
                                        : std::string();
        if (!refused.empty()) {
            logRequest(c, "visitor sign-in", known ? known->userId : 0, "refused: " + refused);
            refuseLogon(c, refused.c_str());
            return true;
        }
        bool created = false;
        // Runs only after the refusals above. The store reports through `created` whether the
        // account is new, which matters only to the log text.
        const Account a =
            accounts_.findOrCreateVisitor(machine, req->nickName.toUtf8(), digest, &created);
        logRequest(c, "visitor sign-in", a.userId, created ? "accepted, new visitor" : "accepted");
        acceptLogon(c, a);
        return true;
    }
    if (sub == SUB_MB_LOGON_ACCOUNTS) {
        const auto req = take<CMD_MB_LogonAccounts>(body);
        if (!req) {
            return false;
        }
        const auto a = accounts_.findByName(req->accounts.toUtf8());
        // Used both for an unknown name and for a wrong password, so this text does not tell the
        // client which of the two it was.
        const char* wrong = "The account or the password is wrong.";
        const std::string refused =
            a ? checkDigest(*a, Secret::SignIn, req->password, "account sign-in", wrong) : wrong;
        if (!refused.empty()) {
            // User 0 in the log stands for a name that matched no account.
            logRequest(c, "account sign-in", a ? a->userId : 0, "refused: " + refused);
            refuseLogon(c, refused.c_str());
            return true;
        }
        logRequest(c, "account sign-in", a->userId, "accepted");
        acceptLogon(c, *a);
        return true;
    }
    if (sub == SUB_MB_REGISTER_ACCOUNTS) {
        const auto req = take<CMD_GP_RegisterAccounts>(body);
        if (!req) {
            return false;
        }
        const std::string name = req->accounts.toUtf8();
        if (name.empty() || req->password.empty()) {
            logRequest(c, "registration", 0, "refused, empty name or password");
            refuseLogon(c, "The account name and the password must not be empty.");
            return true;
        }
        // Whether the name is free is decided by the store within this one call, not by a lookup
        // beforehand; an empty result is answered as a taken name.
        const auto a =
            accounts_.createAccount(name, req->nickName.toUtf8(), digestText(req->password),
                                    digestText(req->bankPassword), req->faceId, req->gender);
        if (!a) {
            logRequest(c, "registration", 0, "refused, name taken");
            refuseLogon(c, "The account name is taken.");
            return true;
        }
        logRequest(c, "registration", a->userId, "accepted");
        acceptLogon(c, *a);
        return true;
    }
    return false;
}

// The lambdas below hold the checks and answers that the cases share. They capture by reference
// and are used only during this call.
bool LobbyService::onUserService(Connection& c, uint16_t sub, std::span<const uint8_t> body) {
    // The sign-in digest of a request must match the account's.
    auto signedIn = [&](uint32_t userId, const Digest16& pwd) -> std::optional<Account> {
        auto a = accounts_.findByUserId(userId);
        // The text "wrong" is never shown: only its being non-empty counts, and callers give their
        // own refusal. The guard's waiting time therefore also ends as a plain nullopt.
        if (a && checkDigest(*a, Secret::SignIn, pwd, "user service", "wrong").empty()) {
            return a;
        }
        return std::nullopt;
    };
    // Empty when the bank digest opens the account's bank; else the refusal.
    auto bankRefusal = [&](const std::optional<Account>& a, const Digest16& pwd, const char* what) {
        // Tested ahead of the guard, so the default digest is refused even when it is the
        // account's stored bank password, and the attempt does not reach the guard as a password
        // try.
        if (digestText(pwd) == defaultDigest()) {
            return std::string("Please set a bank password of your own first.");
        }
        // An empty return also proves that `a` holds an account. The cases below rely on this when
        // they use it without testing it again.
        return a ? checkDigest(*a, Secret::Bank, pwd, what, "The bank password is wrong.")
                 : std::string("The bank password is wrong.");
    };
    // A deposit or withdrawal refused: why, in the player's words.
    auto shortOf = [&](uint32_t userId, const char* text) {
        // Held gold takes precedence over the caller's text, since the player may own enough but
        // have part of it staked.
        return accounts_.held(userId) > 0 ? "Gold staked in a round stays until it ends." : text;
    };
    auto insureDone = [&](const char* what, uint32_t userId, const char* text) {
        // Read again after the change, so the answer carries the new balances and not those of a
        // copy taken before it.
        const auto a = accounts_.findByUserId(userId);
        CMD_GP_UserInsureSuccess done;
        done.userId = userId;
        done.gold = a ? a->gold : 0;
        done.bankGold = a ? a->bankGold : 0;
        done.message = UINT16_STRING<128>::fromUtf8(text);
        sendWithText(c, MDM_GP_USER_SERVICE, SUB_GP_USER_INSURE_SUCCESS, done);
        logRequest(c, what, userId, "done");
    };
    auto insureFail = [&](const char* what, uint32_t userId, const char* text) {
        sendResult(c, SUB_GP_USER_INSURE_FAILURE, 1, text);
        logRequest(c, what, userId, std::string("refused: ") + text);
    };
    // One flag sets the sub command, the code and the log text, so the three cannot disagree.
    auto operate = [&](const char* what, uint32_t userId, bool ok, const char* text) {
        sendResult(c, ok ? SUB_GP_OPERATE_SUCCESS : SUB_GP_OPERATE_FAILURE, ok ? 0 : 1, text);
        logRequest(c, what, userId, ok ? "done" : std::string("refused: ") + text);
    };

    switch (sub) {
        case SUB_GP_QUERY_INSURE_INFO: {
            const auto req = take<CMD_GP_QueryInsureInfo>(body);
            if (!req) {
                return false;
            }
            const auto a = accounts_.findByUserId(req->userId);
            // Bank balances are sent only after the bank password has passed; a sign-in digest is
            // not asked for here.
            if (const auto why = bankRefusal(a, req->bankPassword, "bank query"); !why.empty()) {
                insureFail("bank query", req->userId, why.c_str());
                return true;
            }
            CMD_GP_UserInsureInfo info;
            info.gold = a->gold;
            info.bankGold = a->bankGold;
            sendRecord(c, MDM_GP_USER_SERVICE, SUB_GP_USER_INSURE_INFO, info);
            logRequest(c, "bank query", req->userId, "done");
            return true;
        }
        case SUB_GP_USER_SAVE_SCORE: {
            const auto req = take<CMD_GP_UserSaveScore>(body);
            if (!req) {
                return false;
            }
            const bool ok =
                moveGold(accounts_, req->userId, req->score, &Account::gold, &Account::bankGold);
            if (ok) {
                insureDone("deposit", req->userId, "The gold is in the bank.");
            } else {
                insureFail("deposit", req->userId,
                           shortOf(req->userId, "Not enough gold to deposit."));
            }
            return true;
        }
        case SUB_GP_USER_TAKE_SCORE: {
            const auto req = take<CMD_GP_UserTakeScore>(body);
            if (!req) {
                return false;
            }
            const auto a = accounts_.findByUserId(req->userId);
            if (const auto why = bankRefusal(a, req->bankPassword, "withdrawal"); !why.empty()) {
                insureFail("withdrawal", req->userId, why.c_str());
                return true;
            }
            // `a` served for the password check only. The balance is tested by moveGold inside the
            // update, because the copy may be out of date by now.
            const bool ok =
                moveGold(accounts_, req->userId, req->score, &Account::bankGold, &Account::gold);
            if (ok) {
                insureDone("withdrawal", req->userId, "The gold is taken out.");
            } else {
                insureFail("withdrawal", req->userId, "Not enough gold in the bank.");
            }
            return true;
        }
        case SUB_GP_QUERY_USER_INFO_REQUEST: {
            const auto req = take<CMD_GP_QueryUserInfoRequest>(body);
            if (!req) {
                return false;
            }
            const uint32_t gameId = parseGameId(req->gameId);
            // 0 means that the text was not a usable id, so it is never looked up.
            const auto a = gameId ? accounts_.findByGameId(gameId) : std::nullopt;
            if (!a) {
                // Logged under user 0, as no account was found to name.
                insureFail("receiver lookup", 0, "No player has this id.");
                return true;
            }
            CMD_GP_UserTransferUserInfo info;
            info.userId = a->userId;
            info.nickName = Name16::fromUtf8(a->nickName);
            sendRecord(c, MDM_GP_USER_SERVICE, SUB_GP_QUERY_USER_INFO_RESULT, info);
            logRequest(c, "receiver lookup", a->userId, "found");
            return true;
        }
        case SUB_GP_USER_TRANSFER_SCORE: {
            const auto req = take<CMD_GP_UserTransferScore>(body);
            if (!req) {
                return false;
            }
            const auto from = accounts_.findByUserId(req->userId);
            if (const auto why = bankRefusal(from, req->bankPassword, "gift"); !why.empty()) {
                insureFail("gift", req->userId, why.c_str());
                return true;
            }
            const uint32_t gameId = parseGameId(req->gameId);
            const auto to = gameId ? accounts_.findByGameId(gameId) : std::nullopt;
            // `from` is known to hold an account, since bankRefusal returned empty. A gift to
            // oneself is refused here, so the two accounts handed to update2 are always different.
            if (!to || to->userId == from->userId) {
                insureFail("gift", req->userId, "No player has this id.");
                return true;
            }
            const int64_t amount = req->score;
            const bool ok =
                amount > 0 &&
                accounts_.update2(from->userId, to->userId, [&](Account& a, Account& b) {
                    int64_t bank;
                    if (a.bankGold < amount || !addChecked(b.bankGold, amount, bank)) {
                        return false;
                    }
                    a.bankGold -= amount;
                    b.bankGold = bank;
                    return true;
                });
            if (ok) {
                insureDone("gift", req->userId, "The gift is sent.");
            } else {
                insureFail("gift", req->userId, "Not enough gold in the bank.");
            }
            return true;
        }
        case SUB_GP_MODIFY_LOGON_PASS:
        case SUB_GP_MODIFY_INSURE_PASS: {
            // Both password commands use the same record; the sub command alone decides which of
            // the two digests is meant.
            const auto req = take<CMD_GP_ModifyLogonPass>(body);
            if (!req) {
                return false;
            }
            const bool bank = sub == SUB_GP_MODIFY_INSURE_PASS;
            const std::string newPwd = digestText(req->newPassword);
            const char* what = bank ? "bank password change" : "password change";
            const auto known = accounts_.findByUserId(req->userId);
            std::string refused =
                known ? checkDigest(*known, bank ? Secret::Bank : Secret::SignIn, req->oldPassword,
                                    what, "The old password is wrong.")
                      : "The old password is wrong.";
            // Looked at only once the old password has passed, so a wrong old password is the
            // reason given first. An empty or shortened digest stops here and is never stored.
            if (refused.empty() && newPwd.size() != 32) {
                refused = "The new password is not valid.";
            }
            const bool ok = refused.empty() && accounts_.update(req->userId, [&](Account& a) {
                // The old digest is compared once more inside the update, as another request may
                // have changed it since the lookup. In that case `refused` is still empty and the
                // player reads "The password cannot be changed."
                if ((bank ? a.bankPassword : a.password) != digestText(req->oldPassword)) {
                    return false;
                }
                // A visitor's one digest is both passwords.
                if (bank || a.visitor) {
                    a.bankPassword = newPwd;
                }
                // For a registered account exactly one of the two digests changes. For a visitor
                // both conditions hold whichever command was sent, so the new password also serves
                // at the next sign-in.
                if (!bank || a.visitor) {
                    a.password = newPwd;
                }
                return true;
            });
            operate(what, req->userId, ok,
                    ok                ? "The password is changed."
                    : refused.empty() ? "The password cannot be changed."
                                      : refused.c_str());
            return true;
        }
        case SUB_GP_MODIFY_UNDER_WRITE: {
            if (body.size() < 72 || body.size() > CMD_GP_ModifyUnderWrite::SIZE ||
                body.size() % 2) {
                return false;
            }
            operate("signature", 0, true, "The signature is saved.");
            return true;
        }
        case SUB_GP_SYSTEM_FACE_INFO: {
            const auto req = take<CMD_GP_SystemFaceInfo>(body);
            if (!req) {
                return false;
            }
            // The face id is tested first, so one above 239 is refused without using up a password
            // try. The three ways to fail share one answer.
            const bool ok = req->faceId <= 239 && signedIn(req->userId, req->password) &&
                            accounts_.update(req->userId, [&](Account& a) {
                                a.faceId = req->faceId;
                                return true;
                            });
            if (!ok) {
                operate("avatar change", req->userId, false, "The avatar cannot be changed.");
                return true;
            }
            CMD_GP_UserFaceInfo face;
            face.faceId = req->faceId;
            sendRecord(c, MDM_GP_USER_SERVICE, SUB_GP_USER_FACE_INFO, face);
            logRequest(c, "avatar change", req->userId, "done");
            return true;
        }
        case SUB_GP_QUERY_INDIVIDUAL: {
            const auto req = take<CMD_GP_QueryIndividual>(body);
            if (!req) {
                return false;
            }
            const auto a = signedIn(req->userId, req->password);
            if (!a) {
                operate("personal details", req->userId, false, "Please sign in again.");
                return true;
            }
            // The answer starts with the user id in four bytes. After it come descriptors of a
            // two-byte size, a two-byte type and the text, where the size counts the text alone.
            std::vector<uint8_t> out(4);
            wire::Writer(out.data(), 4).u32(0, a->userId);
            for (const auto& f : kPersonalDetailFields) {
                // The nickname comes from the account's own field, not from the details. It is
                // also the one entry that is sent when empty.
                const std::string& text = f.type == DTP_NICKNAME ? a->nickName : a->details[f.type];
                if (text.empty() && f.type != DTP_NICKNAME) {
                    continue;
                }
                // The buffer starts as zeros and the text may take at most f.bytes / 2 - 1 units,
                // which leaves a zero unit to end it within the field's width.
                std::vector<uint16_t> units(f.bytes / 2 + 1);
                size_t n = 0;
                kovi::utf8ToUtf16(text, units.data(), f.bytes / 2 - 1u, &n);
                const size_t at = out.size();
                // Counts the ending zero: a text of 4 units gives a size of 10, and the descriptor
                // takes 14 bytes with its header.
                const size_t size = 2 * (n + 1);
                out.resize(at + 4 + size);
                // Made anew for each field, because the resize may have moved the buffer.
                wire::Writer w(out.data(), out.size());
                w.u16(at, static_cast<uint16_t>(size));
                w.u16(at + 2, f.type);
                w.utf16(at + 4, units.data(), n + 1);
            }
            c.send(MDM_GP_USER_SERVICE, SUB_GP_USER_INDIVIDUAL, out);
            logRequest(c, "personal details", req->userId, "sent");
            return true;
        }
        case SUB_GP_MODIFY_INDIVIDUAL: {
            // The fixed part takes 71 bytes: byte 0 is not read here, the user id is at 1, the
            // digest starts at 5 and the descriptors at 71. A body of exactly 71 bytes is valid
            // and carries no changes.
            if (body.size() < 71) {
                return false;
            }
            const wire::Reader in(body.data(), body.size());
            const uint32_t userId = in.u32(1);
            Digest16 pwd;
            in.utf16(5, pwd.data, Digest16::kUnits);
            if (!signedIn(userId, pwd)) {
                operate("personal details change", userId, false, "Please sign in again.");
                return true;
            }
            // Both arrays are indexed by detail type. Changes are gathered here first and stored
            // after the loop, so a bad descriptor late in the body leaves the account as it was.
            std::array<std::string, 10> changes;
            std::array<bool, 10> present{};
            size_t at = 71;
            // `at` is compared before the subtraction, which would wrap around if it were past the
            // end. Fewer than four bytes left cannot hold a header and are ignored.
            while (at <= body.size() && body.size() - at >= 4) {
                const uint16_t size = in.u16(at);
                const uint16_t type = in.u16(at + 2);
                // The loop condition guarantees four bytes, so this cannot wrap. In a body of 90
                // bytes with `at` at 71, the text may take 15 bytes at most.
                if (size > body.size() - at - 4) {
                    return false;  // a descriptor running past the body
                }
                if (const auto* f = personalDetailField(type)) {
                    // Text beyond the field's width is cut, and an odd last byte is dropped: a
                    // size of 9 gives 4 units.
                    const size_t units = std::min<size_t>(size, f->bytes) / 2;
                    std::vector<uint16_t> text(units);
                    in.utf16(at + 4, text.data(), units);
                    changes[type] = kovi::utf16ToUtf8(text.data(), units);
                    present[type] = true;
                }
                // Moves by the size that was sent, not by the part that was used, so cut texts and
                // unknown types do not upset the next descriptor. If a type comes twice, the later
                // one wins.
                at += 4 + size;
            }
            accounts_.update(userId, [&](Account& a) {
                for (int t = 1; t <= 9; ++t) {
                    // `present` tells a detail that was sent empty, which clears the stored one,
                    // from a detail that was not sent, which stays. An empty nickname is ignored.
                    if (present[t] && !(t == DTP_NICKNAME && changes[t].empty())) {
                        a.details[t] = changes[t];
                    }
                }
                // Keeps the account's nickname in step with the detail, and leaves it alone while
                // the detail is empty.
                a.nickName = a.details[DTP_NICKNAME].empty() ? a.nickName : a.details[DTP_NICKNAME];
                return true;
            });
            operate("personal details change", userId, true, "The details are saved.");
            return true;
        }
        case SUB_GP_EXCHANG_SHOP: {
            const auto req = take<CMD_GP_ExchangeShop>(body);
            if (!req) {
                return false;
            }
            const bool known = req->awardId >= 1 && req->awardId <= std::size(kPrizes);
            // Award ids count from 1, so id 1 is kPrizes[0] at a cost of 100000. The empty prize
            // only fills the variable for an unknown id, which is refused before anything is
            // exchanged.
            const Prize prize = known ? kPrizes[req->awardId - 1] : Prize{"", 0};
            // The prize is tested before the password, so an unknown id does not cost a password
            // try.
            std::string refused = !known ? "There is no such prize."
                                  : !signedIn(req->userId, req->password) ? "Please sign in again."
                                                                          : "";
            // The price and the prize record go to the store in one call, so the two are not
            // handled as separate steps here. The member pointer makes bank gold the purse that
            // pays.
            if (refused.empty() &&
                !accounts_.exchangePrize(req->userId, prize.cost,
                                         PrizeRecord{req->userId, prize.name, nowText(), 0},
                                         &Account::bankGold)) {
                refused =
                    "Too little bank gold: the prize costs " + std::to_string(prize.cost) + ".";
            }
            if (refused.empty()) {
                sendResult(c, SUB_GP_EXCHANG_SHOP_RESULT, 0, "The prize is yours.");
                logRequest(c, "prize exchange", req->userId, "done");
            } else {
                // A refusal uses the bank's failure command, while a success has a result command
                // of its own.
                insureFail("prize exchange", req->userId, refused.c_str());
            }
            return true;
        }
        case SUB_GP_QUERY_CHECK_IN: {
            const auto req = take<CMD_GP_QueryCheckIn>(body);
            if (!req) {
                return false;
            }
            const auto a = signedIn(req->userId, req->password);
            if (!a) {
                operate("check-in query", req->userId, false, "Please sign in again.");
                return true;
            }
            // Read once, so that both fields of the answer speak of the same day even around
            // midnight.
            const int64_t today = today_();
            CMD_GP_CheckInInfo info;
            info.todayChecked = a->lastCheckInDay == today ? 1 : 0;
            info.day = checkInDayOf(*a, today);
            sendRecord(c, MDM_GP_USER_SERVICE, SUB_GP_CHECK_IN_INFO, info);
            logRequest(c, "check-in query", req->userId, "sent");
            return true;
        }
        case SUB_GP_WRITE_CHECK_IN: {
            const auto req = take<CMD_GP_WriteCheckIn>(body);
            if (!req) {
                return false;
            }
            const int64_t today = today_();
            int64_t reward = 0;
            const bool ok = signedIn(req->userId, req->password) &&
                            accounts_.update(req->userId, [&](Account& a) {
                                // Tested inside the update, so a second claim on the same day is
                                // refused against the account as stored, not against the copy from
                                // the sign-in check.
                                if (a.lastCheckInDay == today) {
                                    return false;
                                }
                                // Must come before lastCheckInDay is set: afterwards checkInDayOf
                                // would take today as claimed already and return the old count.
                                a.checkInDays = checkInDayOf(a, today);
                                a.lastCheckInDay = today;
                                // Uses the new count: the fourth day in a row pays 4 x 1000 =
                                // 4000. The value is captured by reference because the answer's
                                // text needs it.
                                reward = kCheckInReward * a.checkInDays;
                                return addChecked(a.gold, reward, a.gold);
                            });
            CMD_GP_CheckInResult r;
            r.result = ok ? 0 : 1;
            r.message = UINT16_STRING<128>::fromUtf8(
                ok ? "Signed in for today: " + std::to_string(reward) + " gold."
                   : std::string("Today's sign-in is already done."));
            sendWithText(c, MDM_GP_USER_SERVICE, SUB_GP_CHECK_IN_RESULT, r);
            logRequest(c, "check-in", req->userId, ok ? "done" : "refused");
            return true;
        }
        case SUB_GP_TAKE_GOLD: {
            const auto req = take<CMD_GP_TakeGold>(body);
            if (!req) {
                return false;
            }
            const int64_t today = today_();
            const bool ok = signedIn(req->userId, req->password) &&
                            accounts_.update(req->userId, [&](Account& a) {
                                // The count belongs to the day stored beside it, so the first
                                // request of a new day starts again from 0 and no nightly reset is
                                // needed.
                                if (a.reliefDay != today) {
                                    a.reliefDay = today;
                                    a.reliefCount = 0;
                                }
                                int64_t total;
                                // Both purses count, so banking gold does not earn relief: 400
                                // carried and 500 banked make 900, which is paid and leaves 3400
                                // carried, while 400 and 600 reach 1000 and are refused. A sum
                                // that overflows is refused as well.
                                if (!addChecked(a.gold, a.bankGold, total) ||
                                    total >= kReliefThreshold || a.reliefCount >= kReliefPerDay) {
                                    return false;
                                }
                                ++a.reliefCount;
                                a.gold += kReliefAmount;
                                return true;
                            });
            sendResult(c, SUB_GP_TAKE_GOLD_RESULT, ok ? 0 : 1,
                       ok ? "Relief paid: " + std::to_string(kReliefAmount) + " gold."
                          : std::string("No relief: gold enough, or none left today."));
            logRequest(c, "relief", req->userId, ok ? "paid" : "refused");
            return true;
        }
        case SUB_GP_SEND_TRUMPET: {
            const auto req = take<CMD_GP_SendTrumpet>(body);
            if (!req) {
                return false;
            }
            // An empty message is refused before the password is looked at.
            const auto a =
                req->message.empty() ? std::nullopt : signedIn(req->userId, req->password);
            operate("trumpet", req->userId, a.has_value(),
                    a ? "The trumpet is sent." : "The trumpet cannot be sent.");
            // The callback is optional, and calling an empty std::function would throw. The sender
            // has been answered by this point.
            if (a && onTrumpet) {
                // Sent under the sender's own name, whatever the request says.
                CMD_GP_SendTrumpet sent = *req;
                sent.nickName = Name16::fromUtf8(a->nickName);
                onTrumpet(sent);
            }
            return true;
        }
        default:
            return false;
    }
}

// The amounts are read from the constants the service works with, so they follow a change there.
// The series of 7 and "Prizes 1 to 10" are written into the text and must be changed by hand. The
// casts make the arguments fit %lld wherever int64_t is not long long.
void LobbyModule::printHelp(FILE* out) const {
    std::fprintf(out,
                 "Lobby rules:\n"
                 "  A new account carries %lld gold. Daily sign-in: day n of a series of 7\n"
                 "  pays n x %lld gold; a missed day or a finished week starts it again.\n"
                 "  Relief: %lld gold while carried and bank gold together are below %lld,\n"
                 "  %u times a day at most. Days are UTC.\n"
                 "  Prizes 1 to 10 of the award shop cost, in bank gold:\n   ",
                 static_cast<long long>(AccountStore::kStartGold),
                 static_cast<long long>(LobbyService::kCheckInReward),
                 static_cast<long long>(LobbyService::kReliefAmount),
                 static_cast<long long>(LobbyService::kReliefThreshold),
                 LobbyService::kReliefPerDay);
    // Printed in table order, so the position of a price is its award id.
    for (const auto& prize : LobbyService::kPrizes) {
        std::fprintf(out, " %lld", static_cast<long long>(prize.cost));
    }
    std::fprintf(out,
                 "\n"
                 "  The default visitor password opens no bank: bank queries, withdrawals\n"
                 "  and gifts need a bank password of the player's own. After %d wrong\n"
                 "  passwords in a row an account's next try waits 1 s, then 2, 4, ... up to\n"
                 "  %lld s.\n",
                 LogonGuard::kFreeTries, static_cast<long long>(LogonGuard::kLongestDelay.count()));
}

// The service is built and its trumpet callback set before the port is opened, so no request can
// meet a half-prepared service.
bool LobbyModule::start(ServerContext& ctx, std::string& error) {
    service_ = std::make_unique<LobbyService>(ctx.accounts, ctx.rooms, ctx.guard);
    // `ctx` is captured by reference and must outlive the service. The listeners are read anew for
    // each trumpet, so one added to the context after the start is reached too.
    service_->onTrumpet = [&ctx](const CMD_GP_SendTrumpet& sent) {
        CMD_GR_S_SendTrumpet trumpet;
        trumpet = sent;
        for (const auto& listener : ctx.trumpetListeners) {
            listener(trumpet);
        }
    };
    // The server gets a plain pointer; the module keeps ownership, so it must live as long as the
    // server may still call the service. A negative result means failure, with `error` handed to
    // listen for the reason.
    const int port = ctx.server.listen(ctx.lobbyHost, ctx.lobbyPort, service_.get(), &error);
    if (port < 0) {
        return false;
    }
    // Written back so that later readers of the context see the port that listen returned.
    ctx.lobbyPort = static_cast<uint16_t>(port);
    announceListening("lobby", ctx.lobbyHost, port);
    return true;
}

}  // namespace kovi::server
