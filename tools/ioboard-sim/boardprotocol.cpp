/*
 * Builds and checks frames of the board's serial protocol. sum() is the checksum both directions
 * use, reply() and statusReply() build the 8-byte answers, and CommandScanner::next() cuts 6-byte
 * commands out of the buffered stream.
 */
#include "boardprotocol.h"

namespace Board {

// The sum wraps modulo 256: 5F + 02 + 00 + 00 gives 61, as in the header's example.
unsigned char sum(const char* bytes, int count)
{
    unsigned char s = 0;
    for (int i = 0; i < count; ++i)
        s = static_cast<unsigned char>(s + static_cast<unsigned char>(bytes[i]));
    return s;
}

QByteArray reply(int type, quint32 data)
{
    QByteArray f(kReplySize, '\0');
    f[0] = char(0x5F);
    f[1] = char(type);
    for (int i = 0; i < 4; ++i)
        f[2 + i] = char((data >> (8 * i)) & 0xFF);
    f[6] = char(sum(f.constData(), 6));
    f[7] = char(0xF5);
    return f;
}

QByteArray statusReply(int inputs, int outputs)
{
    const quint32 in = quint32(inputs & kWordMask);
    const quint32 out = quint32(outputs & kWordMask);
    // This equals in | out << 16: inputs 0x201 give d0 = 01 and d1 = 02.
    return reply(2, (in & 0xFF) | (in >> 8) << 8 | (out & 0xFF) << 16 | (out >> 8) << 24);
}

QByteArray hex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper();
}

bool CommandScanner::next(Command& command, QByteArray& skipped)
{
    int pos = 0;
    while (held.size() - pos >= kCommandSize) {
        const char* f = held.constData() + pos;
        if (quint8(f[0]) == 0x5F && quint8(f[5]) == 0xF5 && quint8(f[4]) == sum(f, 4)) {
            command.number = quint8(f[1]);
            command.value = quint8(f[2]) | quint8(f[3]) << 8;
            command.bytes = QByteArray(f, kCommandSize);
            skipped += held.left(pos);
            held.remove(0, pos + kCommandSize);
            return true;
        }
        ++pos;
    }
    // Up to five trailing bytes stay held, because they may begin a frame that the next feed
    // completes.
    skipped += held.left(pos);
    held.remove(0, pos);
    return false;
}

} // namespace Board
