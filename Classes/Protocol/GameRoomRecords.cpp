#include "Protocol/GameRoomRecords.h"

CMD_CM_SystemMessage CMD_CM_SystemMessage::fromWire(const void* body, size_t size) {
    CMD_CM_SystemMessage m;
    wire::Reader in(body, size);
    m.type = in.u16(0);
    const size_t units = size > 4 ? (size - 4) / 2 : 0;
    size_t copied = in.u16(2);
    if (copied > kTextUnits) {
        copied = kTextUnits;
    }
    if (copied > units) {
        copied = units;
    }
    in.utf16(4, m.text, copied);
    // Readers take the length as the count of units to show: it must not
    // name more than was copied.
    m.length = static_cast<uint16_t>(copied);
    return m;
}

CMD_GR_S_SendTrumpet& CMD_GR_S_SendTrumpet::operator=(const CMD_GP_SendTrumpet& sent) {
    sendUserId = sent.userId;
    value2 = sent.word;
    nickName = sent.nickName;
    message = sent.message;
    return *this;
}
