/*
 * Gathers serial bytes in a fixed buffer and applies each valid 8-byte frame. Status frames update
 * the input and echo words, and value frames fill the value table in order. scan() consumes whole
 * frames, slides past bad bytes one at a time and keeps the incomplete tail.
 */
#include "ioreplydecoder.h"

#include "comlink.h"
#include "main.h"
#include "qextserialbase.h"

#include <cstring>

IOReplyDecoder::IOReplyDecoder(int* valueTable) : values(valueTable ? valueTable : gFTemp)
{
}

int IOReplyDecoder::feed(const char* bytes, int count)
{
    // qBound turns a negative count into 0 and caps it at the free space.
    const int n = qBound(0, count, freeSpace());
    std::memcpy(buffer + held, bytes, size_t(n));
    held += n;
    return n;
}

int IOReplyDecoder::readFrom(QextSerialBase* port)
{
    if (!port || !port->isOpen())
        return 0;
    const qint64 waiting = port->bytesAvailable();
    if (waiting <= 0)
        return 0;
    const qint64 n = port->read(reinterpret_cast<char*>(buffer + held), qMin<qint64>(waiting, freeSpace()));
    if (n <= 0)
        return 0;
    held += int(n);
    return int(n);
}

bool IOReplyDecoder::decodeAt(int pos, int wantedOutput, Scan& scan)
{
    const unsigned char* f = buffer + pos;
    // Reads f[0..7]; scan() only calls this with at least eight bytes held from pos.
    if (f[0] != kFrameStart || f[7] != kFrameEnd || f[6] != calcLRC(f, 6))
        return false;
    ++scan.frames;
    switch (f[1]) {
    case 2: {
        ++scan.statusFrames;
        const int word = f[2] | ((f[3] & 3) << 8);
        echo = f[4] | ((f[5] & 3) << 8);
        if (word != input) {
            input = word;
            ++scan.inputChanges;
        }
        if (echo != (wantedOutput & kWordMask))
            scan.echoMismatch = true;
        break;
    }
    case 3:
    case 4: {
        const qint32 value = qint32(quint32(f[2]) | quint32(f[3]) << 8 | quint32(f[4]) << 16 | quint32(f[5]) << 24);
        // After startValues(8), eight values fill entries 8..15 and a ninth is dropped.
        if (valueIndex >= 0 && valueIndex < kValueCount) {
            values[valueIndex++] = value;
            ++scan.valuesStored;
        } else {
            ++scan.valuesDropped;
        }
        break;
    }
    default:
        break;
    }
    return true;
}

IOReplyDecoder::Scan IOReplyDecoder::scan(int wantedOutput)
{
    Scan s;
    int pos = 0;
    while (held - pos >= kFrameSize) {
        if (decodeAt(pos, wantedOutput, s)) {
            pos += kFrameSize;
        } else {
            ++pos;
            ++s.skipped;
        }
    }
    held -= pos;
    // With 13 bytes held and one valid frame at 0, pos is 8 and the 5 leftover bytes move to the
    // front.
    std::memmove(buffer, buffer + pos, size_t(held));
    return s;
}
