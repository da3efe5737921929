/*
 * Tells lobby packets apart by number and folds the user-service answers into a small dense kind.
 * A packet is identified by its main and sub command together: 101 is a refused sign-in under main
 * 100, a server list under main 101 and a logon password change under main 3. For an answer under
 * main 3, userServiceKindOfSub gives the kind that CMD_GP_UserServiceRsp carries and uses to find
 * the text in its payload.
 */
#pragma once
// Command numbers of the lobby server, with the server's own names.

// Main commands.
inline constexpr int MDM_MB_LOGON = 100;
inline constexpr int MDM_MB_SERVER_LIST = 101;
// Requests and answers share this main command, so their sub numbers must stay distinct: 302 asks
// for personal details and 301 carries them.
inline constexpr int MDM_GP_USER_SERVICE = 3;

// Sign-in requests (main 100).
inline constexpr int SUB_MB_LOGON_ACCOUNTS = 2;
inline constexpr int SUB_MB_REGISTER_ACCOUNTS = 3;
inline constexpr int SUB_MB_LOGON_OTHERPLATFORM = 4;
// Sign-in answers (main 100).
inline constexpr int SUB_MB_LOGON_SUCCESS = 100;
// The body layout depends on the outcome: 100 carries a 91-byte account record, 101 a 4-byte code
// and a text, so check the sub command before decoding.
inline constexpr int SUB_MB_LOGON_FAILURE = 101;

// Lists (main 101).
inline constexpr int SUB_MB_LIST_SERVER = 101;
inline constexpr int SUB_MB_LIST_FINISH = 200;

// User-service requests (main 3).
inline constexpr int SUB_GP_MODIFY_LOGON_PASS = 101;
inline constexpr int SUB_GP_MODIFY_INSURE_PASS = 102;
inline constexpr int SUB_GP_MODIFY_UNDER_WRITE = 103;
inline constexpr int SUB_GP_SYSTEM_FACE_INFO = 201;
inline constexpr int SUB_GP_QUERY_INDIVIDUAL = 302;
inline constexpr int SUB_GP_MODIFY_INDIVIDUAL = 303;
inline constexpr int SUB_GP_USER_SAVE_SCORE = 400;
inline constexpr int SUB_GP_USER_TAKE_SCORE = 401;
inline constexpr int SUB_GP_USER_TRANSFER_SCORE = 402;
inline constexpr int SUB_GP_QUERY_INSURE_INFO = 404;
inline constexpr int SUB_GP_QUERY_USER_INFO_REQUEST = 407;
inline constexpr int SUB_GP_EXCHANG_SHOP = 500;
inline constexpr int SUB_GP_QUERY_CHECK_IN = 512;
inline constexpr int SUB_GP_WRITE_CHECK_IN = 514;
inline constexpr int SUB_GP_TAKE_GOLD = 516;
inline constexpr int SUB_GP_SEND_TRUMPET = 518;

// User-service answers (main 3).
inline constexpr int SUB_GP_USER_FACE_INFO = 200;
inline constexpr int SUB_GP_USER_INDIVIDUAL = 301;
inline constexpr int SUB_GP_USER_INSURE_INFO = 403;
// The text starts at byte 20 here, behind the user id and two balances, but at byte 4 for 406,
// behind a code.
inline constexpr int SUB_GP_USER_INSURE_SUCCESS = 405;
inline constexpr int SUB_GP_USER_INSURE_FAILURE = 406;
inline constexpr int SUB_GP_QUERY_USER_INFO_RESULT = 408;
inline constexpr int SUB_GP_EXCHANG_SHOP_RESULT = 501;
inline constexpr int SUB_GP_CHECK_IN_INFO = 513;
inline constexpr int SUB_GP_CHECK_IN_RESULT = 515;
inline constexpr int SUB_GP_TAKE_GOLD_RESULT = 517;
inline constexpr int SUB_GP_OPERATE_SUCCESS = 900;
inline constexpr int SUB_GP_OPERATE_FAILURE = 901;

// The lobby client's pending operation (-1 none), in request order.
enum ENUM_LOBBY_OP_CODE : int {
    // Lies outside 0 to 18 so that an idle client is not mistaken for one that is registering,
    // which is 0.
    LOBBY_OP_NONE = -1,
    LOBBY_OP_REGIST = 0,
    LOBBY_OP_VISTOR_REGIST = 1,
    LOBBY_OP_LOGON = 2,
    LOBBY_OP_QUERY_TRANSFER_USER_INFO = 3,
    LOBBY_OP_QUERY_USER_INSURE_INFO = 4,
    LOBBY_OP_SAVE_SCORE = 5,
    LOBBY_OP_TAKE_SCORE = 6,
    LOBBY_OP_TAKE_GOLD = 7,
    LOBBY_OP_QUERY_CHECK_IN = 8,
    LOBBY_OP_WRITE_CHECK_IN = 9,
    LOBBY_OP_TRANSFER = 10,
    LOBBY_OP_MODIFY_LOGON_PWD = 11,
    LOBBY_OP_MODIFY_INSURE_PWD = 12,
    LOBBY_OP_MODIFY_UNDER_WRITE = 13,
    LOBBY_OP_MODIFY_FACE = 14,
    LOBBY_OP_MODIFY_INDIVIDUAL = 15,
    LOBBY_OP_QUERY_INDIVIDUAL = 16,
    LOBBY_OP_EXCHANGE_SHOP = 17,
    LOBBY_OP_SEND_TRUMPET = 18,
    // One past the last operation, so valid codes are 0 to 18. The value is written out, so adding
    // an operation means raising it by hand.
    LOBBY_OP_COUNT = 19,
};

// The kind of a user-service result, by the answer's sub command.
enum ENUM_CMD_GP_USER_SERVICE_RSP : int {
    // Kinds do not follow the numeric order of the sub commands (517 gives 8, 513 gives 9), so the
    // switch below has to spell out the pairs.
    USER_SERVICE_OPERATE_SUCCESS = 0,   // 900
    USER_SERVICE_OPERATE_FAILURE = 1,   // 901
    USER_SERVICE_FACE_INFO = 2,         // 200
    USER_SERVICE_INDIVIDUAL = 3,        // 301
    USER_SERVICE_INSURE_INFO = 4,       // 403
    USER_SERVICE_INSURE_SUCCESS = 5,    // 405
    USER_SERVICE_INSURE_FAILURE = 6,    // 406
    USER_SERVICE_USER_INFO = 7,         // 408
    USER_SERVICE_TAKE_GOLD = 8,         // 517
    USER_SERVICE_CHECK_IN_INFO = 9,     // 513
    USER_SERVICE_CHECK_IN_RESULT = 10,  // 515
    USER_SERVICE_EXCHANGE_SHOP = 11,    // 501
};

// The kind of a user-service answer sub command; -1 for one outside the table.
inline constexpr int userServiceKindOfSub(int sub) {
    // Pass in answers under main 3 only: 200 also ends a list under main 101, yet comes back here
    // as kind 2. Request numbers such as 400 fall to the default.
    switch (sub) {
        case SUB_GP_OPERATE_SUCCESS:
            return USER_SERVICE_OPERATE_SUCCESS;
        case SUB_GP_OPERATE_FAILURE:
            return USER_SERVICE_OPERATE_FAILURE;
        case SUB_GP_USER_FACE_INFO:
            return USER_SERVICE_FACE_INFO;
        case SUB_GP_USER_INDIVIDUAL:
            return USER_SERVICE_INDIVIDUAL;
        case SUB_GP_USER_INSURE_INFO:
            return USER_SERVICE_INSURE_INFO;
        case SUB_GP_USER_INSURE_SUCCESS:
            return USER_SERVICE_INSURE_SUCCESS;
        case SUB_GP_USER_INSURE_FAILURE:
            return USER_SERVICE_INSURE_FAILURE;
        case SUB_GP_QUERY_USER_INFO_RESULT:
            return USER_SERVICE_USER_INFO;
        case SUB_GP_TAKE_GOLD_RESULT:
            return USER_SERVICE_TAKE_GOLD;
        case SUB_GP_CHECK_IN_INFO:
            return USER_SERVICE_CHECK_IN_INFO;
        case SUB_GP_CHECK_IN_RESULT:
            return USER_SERVICE_CHECK_IN_RESULT;
        case SUB_GP_EXCHANG_SHOP_RESULT:
            return USER_SERVICE_EXCHANGE_SHOP;
        default:
            // Matches the initial kind of CMD_GP_UserServiceRsp, for which message() returns an
            // empty string.
            return -1;
    }
}

// The lobby server's port for screens.
inline constexpr unsigned short kLobbyServerPort = 8300;
