#pragma once
// Why a server connection ended, as the transport reports it to its receiver.

enum ENUM_DISC_REASON : int {
    DISC_REASON_CONNECT_TIMEOUT = 0,  // the connect did not complete within 30 s
    DISC_REASON_HEARTBEAT_LOST = 1,   // nothing received for more than 60 s
    DISC_REASON_SOCKET_ERROR = 2,     // connect failed, read/write failed, or a broken stream
    DISC_REASON_SERVER_CLOSED = 3,    // orderly close by the server
    DISC_REASON_CLOSED_LOCALLY = 4,   // reserved: a connection the client ends is never reported
};
