/*
 * Tests the serial reply path: the command frames ComFrame builds, the check byte from calcLRC,
 * the IOReplyDecoder, and the IOPollSchedule that picks each pass's command. The IOReplyDecoder
 * buffers raw bytes and scans them into input words, output echoes and measured values. The
 * helpers build reply frames with a correct check byte, so each row can vary a single field. The
 * decoder is used in a fixed order: feed or readFrom fills its buffer, then scan consumes whole
 * frames and returns a Scan of counters. Bytes short of a frame stay pending for the next feed.
 * FakePort scripts how many bytes a device offers, so the test can see how much the decoder asks
 * to read.
 */
#include "comlink.h"
#include "iopollschedule.h"
#include "ioreplydecoder.h"
#include "qextserialbase.h"

#include <QtTest>

namespace {

// Spaces only make the literals readable and are removed before decoding, so "5F 02" becomes the
// two bytes 0x5F 0x02.
QByteArray bytes(const char* spacedHex)
{
    return QByteArray::fromHex(QByteArray(spacedHex).replace(' ', ""));
}

// A type-2 reply with a correct check byte.
QByteArray status(int inputs, int echo)
{
    // Reply layout used throughout: 0x5F, a type byte, four data bytes, a check byte over the
    // first six bytes, then 0xF5, eight bytes in all.
    QByteArray f = bytes("5F 02 00 00 00 00 00 F5");
    // The input word goes least significant byte first, so 0x281 puts 0x81 in byte 2 and 0x02 in
    // byte 3; the echo follows the same way in bytes 4 and 5.
    f[2] = char(inputs & 0xFF);
    f[3] = char(inputs >> 8);
    f[4] = char(echo & 0xFF);
    f[5] = char(echo >> 8);
    // The check byte covers bytes 0 to 5, so it must be written after the data; status(0x281,
    // 0x105) gives 0xEA, the same as the literal good frame in streams_data.
    f[6] = char(calcLRC(reinterpret_cast<const unsigned char*>(f.constData()), 6));
    return f;
}

// The four data bytes hold v least significant byte first; the cast to quint32 writes a negative v
// in two's complement, so -1000 becomes 18 FC FF FF.
QByteArray value(int type, qint32 v)
{
    QByteArray f = bytes("5F 00 00 00 00 00 00 F5");
    f[1] = char(type);
    for (int i = 0; i < 4; ++i)
        f[2 + i] = char((quint32(v) >> (8 * i)) & 0xFF);
    f[6] = char(calcLRC(reinterpret_cast<const unsigned char*>(f.constData()), 6));
    return f;
}

// A port with a scripted number of waiting bytes that records how much each
// read asked for.
class FakePort : public QextSerialBase {
public:
    FakePort() : QextSerialBase("fake", Polling) {}
    // Bytes the port claims to hold; each read lowers it by what it hands back.
    qint64 waiting = 0;
    // Biggest maxSize any read has asked for, so the test can check the decoder never asks for
    // more than its free space.
    qint64 largestRead = 0;
    bool open(QIODevice::OpenMode) override { return true; }
    void close() override {}
    bool isOpen() const override { return true; }
    void setBaudRate(BaudRateType) override {}
    void setDataBits(DataBitsType) override {}
    void setParity(ParityType) override {}
    void setStopBits(StopBitsType) override {}
    void setFlowControl(FlowType) override {}
    void setTimeout(long) override {}
    qint64 bytesAvailable() override { return waiting; }
    qint64 read(char* data, qint64 maxSize) override
    {
        largestRead = qMax(largestRead, maxSize);
        const qint64 n = qMin(maxSize, waiting);
        // Every byte handed back is 0x5F, at most the waiting count.
        memset(data, 0x5F, size_t(n));
        waiting -= n;
        return n;
    }
    qint64 write(const char*, qint64 size) override { return size; }
};

} // namespace

// Needed so QList<QByteArray> can be a QTest data column.
Q_DECLARE_METATYPE(QList<QByteArray>)

// The reply decoder turns the byte stream of the serial line into input
// words, output echoes and measured values, whatever the line does to it.
class TstIOReplyDecoder : public QObject {
    Q_OBJECT
private slots:
    // The expected values are the byte sum modulo 256: 0x5F + 0x02 = 0x61 for the poll header,
    // 0xFF + 0xFF + 0x03 = 0x201 keeps 0x01, and a length of zero gives 0.
    void checkSum()
    {
        const unsigned char poll[] = {0x5F, 0x02, 0x00, 0x00};
        QCOMPARE(calcLRC(poll, 0), (unsigned char)0);
        QCOMPARE(calcLRC(poll, 4), (unsigned char)0x61);
        const unsigned char wraps[] = {0xFF, 0xFF, 0x03};
        QCOMPARE(calcLRC(wraps, 3), (unsigned char)0x01);
    }

    // Command frames are six bytes: 0x5F, the command's low byte, the value's low and high bytes,
    // their sum, and 0xF5. Only 8 bits of the command and 16 of the value reach the frame. So
    // 0x1FFFF gives FF FF, with check 0x5F + 0x01 + 0xFF + 0xFF = 0x25E, kept as 0x5E. Likewise
    // 0x102 gives the same frame as command 2.
    void commandFrames_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("poll") << 2 << 0 << bytes("5F 02 00 00 61 F5");
        QTest::newRow("first values") << 3 << 0 << bytes("5F 03 00 00 62 F5");
        QTest::newRow("second values") << 4 << 0 << bytes("5F 04 00 00 63 F5");
        QTest::newRow("outputs 0, 2, 8") << 1 << 0x105 << bytes("5F 01 05 01 66 F5");
        QTest::newRow("value beyond 16 bits") << 1 << 0x1FFFF << bytes("5F 01 FF FF 5E F5");
        QTest::newRow("command beyond 8 bits") << 0x102 << 0 << bytes("5F 02 00 00 61 F5");
    }
    void commandFrames()
    {
        QFETCH(int, command);
        QFETCH(int, value);
        QFETCH(QByteArray, frame);
        unsigned char f[kComFrameSize];
        ComFrame(command, value, f);
        // Compared as spaced hex so a failure prints readable bytes.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(f), kComFrameSize).toHex(' '), frame.toHex(' '));
    }

    // Each entry of reads is fed, then scanned with wanted as the output word for the echo check.
    // changes, frames and skipped are summed over scans, mismatch is set if any scan saw one, and
    // input and left are read at the end.
    void streams_data()
    {
        QTest::addColumn<QList<QByteArray>>("reads"); // one scan after each read
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("changes");
        QTest::addColumn<bool>("mismatch");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<int>("left");

        // Input 0x281 and echo 0x105. The rows below expect only the low two bits of bytes 3 and 5
        // to count, so both words are ten bits: FE keeps 02 and FD keeps 01.
        const QByteArray good = bytes("5F 02 81 02 05 01 EA F5");
        QTest::newRow("valid status") << QList<QByteArray>{good} << 0x105 << 0x281 << 1 << false << 1 << 0 << 0;
        QTest::newRow("upper bits of byte 3 ignored")
            << QList<QByteArray>{bytes("5F 02 81 FE 05 01 E6 F5")} << 0x105 << 0x281 << 1 << false << 1 << 0 << 0;
        QTest::newRow("upper bits of byte 5 ignored")
            << QList<QByteArray>{status(0x281, 0xFD05)} << 0x105 << 0x281 << 1 << false << 1 << 0 << 0;
        QTest::newRow("echo differs") << QList<QByteArray>{good} << 0x001 << 0x281 << 1 << true << 1 << 0 << 0;
        QTest::newRow("wanted bits beyond the ten outputs")
            << QList<QByteArray>{good} << 0x1105 << 0x281 << 1 << false << 1 << 0 << 0;
        // skipped counts dropped bytes: the eight of the bad frame here, 13 5F 77 5F before the
        // good frame below, and the three bytes of the cut frame.
        QTest::newRow("bad check byte, then a good frame")
            << QList<QByteArray>{bytes("5F 02 81 02 05 01 EB F5") + good} << 0x105 << 0x281 << 1 << false << 1 << 8 << 0;
        // The row expects the leading 5F dropped and the seven bytes after it kept pending, one
        // short of a frame.
        QTest::newRow("bad end byte") << QList<QByteArray>{bytes("5F 02 81 02 05 01 EA F4")} << 0x105 << 0 << 0 << false << 0 << 1 << 7;
        QTest::newRow("5F inside garbage")
            << QList<QByteArray>{bytes("13 5F 77 5F") + good} << 0x105 << 0x281 << 1 << false << 1 << 4 << 0;
        QTest::newRow("cut frame whose tail holds a 5F")
            << QList<QByteArray>{bytes("5F 02 81") + good} << 0x105 << 0x281 << 1 << false << 1 << 3 << 0;
        QTest::newRow("split 7 + 1") << QList<QByteArray>{good.left(7), good.mid(7)} << 0x105 << 0x281 << 1 << false << 1 << 0 << 0;
        QTest::newRow("split 3 + 5") << QList<QByteArray>{good.left(3), good.mid(3)} << 0x105 << 0x281 << 1 << false << 1 << 0 << 0;
        QTest::newRow("one frame and five bytes")
            << QList<QByteArray>{good + good.left(5)} << 0x105 << 0x281 << 1 << false << 1 << 0 << 5;
        // A type 9 frame still counts as a frame and leaves the input word alone.
        QTest::newRow("unknown type consumed")
            << QList<QByteArray>{value(9, 0x01020304) + good} << 0x105 << 0x281 << 1 << false << 2 << 0 << 0;
        QTest::newRow("same word twice is one change")
            << QList<QByteArray>{good + good} << 0x105 << 0x281 << 1 << false << 2 << 0 << 0;
        // Each change of the input word counts, even when it returns to its earlier value within
        // one scan.
        QTest::newRow("word comes and goes in one read")
            << QList<QByteArray>{status(1, 0) + status(0, 0)} << 0 << 0 << 2 << false << 2 << 0 << 0;
        // The input word starts at 0, so a first status of 0 is no change.
        QTest::newRow("unchanged initial word") << QList<QByteArray>{status(0, 0)} << 0 << 0 << 0 << false << 1 << 0 << 0;
        QTest::newRow("nothing") << QList<QByteArray>{QByteArray()} << 0 << 0 << 0 << false << 0 << 0 << 0;
    }
    void streams()
    {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(int, wanted);
        int table[IOReplyDecoder::kValueCount] = {};
        IOReplyDecoder d(table);
        IOReplyDecoder::Scan total;
        for (const QByteArray& r : reads) {
            // Every byte of these short reads must be accepted.
            QCOMPARE(d.feed(r.constData(), r.size()), r.size());
            const IOReplyDecoder::Scan s = d.scan(wanted);
            total.frames += s.frames;
            total.skipped += s.skipped;
            total.inputChanges += s.inputChanges;
            total.echoMismatch = total.echoMismatch || s.echoMismatch;
            // After each scan fewer than a frame's bytes may remain; anything longer must have
            // been decoded or skipped.
            QVERIFY(d.pending() < IOReplyDecoder::kFrameSize);
        }
        QTEST(d.inputWord(), "input");
        QTEST(total.inputChanges, "changes");
        QTEST(total.echoMismatch, "mismatch");
        QTEST(total.frames, "frames");
        QTEST(total.skipped, "skipped");
        QTEST(d.pending(), "left");
    }

    // start is the index startValues gets: 0 after command 3 and 8 after command 4, matching
    // firstValueIndex. stored is what fits before the table's end, which these rows take to be 16
    // entries. So 17 values from 0 store 16, and 9 values from 8 store 8.
    void measuredValues_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("stored");
        QTest::newRow("after command 3") << 0 << 3 << 3;
        QTest::newRow("after command 4") << 8 << 3 << 3;
        QTest::newRow("command 3 fills the table") << 0 << 16 << 16;
        QTest::newRow("17 values after command 3") << 0 << 17 << 16;
        QTest::newRow("9 values after command 4") << 8 << 9 << 8;
    }
    void measuredValues()
    {
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(int, stored);
        // One entry more than the table, to see that nothing lands beyond it.
        int table[IOReplyDecoder::kValueCount + 1];
        // 7777 marks entries never written, so a value outside start..start+stored shows up.
        std::fill(std::begin(table), std::end(table), 7777);
        IOReplyDecoder d(table);
        d.startValues(start);
        QByteArray stream;
        for (int i = 0; i < count; ++i)
            stream += value(i % 2 ? 4 : 3, -1000 * (i + 1));
        QCOMPARE(d.feed(stream.constData(), stream.size()), stream.size());
        const IOReplyDecoder::Scan s = d.scan(0);
        QCOMPARE(s.valuesStored, stored);
        // Values past the table's end are counted as dropped, not written.
        QCOMPARE(s.valuesDropped, count - stored);
        for (int i = 0; i < IOReplyDecoder::kValueCount + 1; ++i) {
            const bool filled = i >= start && i < start + stored;
            QCOMPARE(table[i], filled ? -1000 * (i - start + 1) : 7777);
        }
        // Value frames leave the input word at its initial 0.
        QCOMPARE(d.inputWord(), 0);
    }

    void littleEndianValue()
    {
        int table[IOReplyDecoder::kValueCount] = {};
        IOReplyDecoder d(table);
        const QByteArray f = value(3, 0x12345678);
        // Bytes 2..5 hold the value least significant byte first.
        QCOMPARE(f.mid(2, 4), bytes("78 56 34 12"));
        d.feed(f.constData(), f.size());
        d.scan(0);
        QCOMPARE(table[0], 0x12345678);
    }

    // A burst larger than the buffer never writes past it: what does not fit
    // stays in the device for the next pass.
    void boundedBuffer()
    {
        int table[IOReplyDecoder::kValueCount] = {};
        IOReplyDecoder d(table);
        // 3000 bytes, more than the buffer holds; feed returns how many it took.
        const QByteArray burst(3000, char(0x5F));
        QCOMPARE(d.feed(burst.constData(), burst.size()), IOReplyDecoder::kBufferSize);
        QCOMPARE(d.freeSpace(), 0);
        // A full buffer takes nothing.
        QCOMPARE(d.feed(burst.constData(), 10), 0);
        const IOReplyDecoder::Scan s = d.scan(0);
        QCOMPARE(s.frames, 0);
        // The 5F bytes form no frame, so scan drops them until seven remain, one short of a frame.
        QCOMPARE(d.pending(), IOReplyDecoder::kFrameSize - 1);

        FakePort port;
        port.waiting = 5000;
        QCOMPARE(d.readFrom(&port), IOReplyDecoder::kBufferSize - (IOReplyDecoder::kFrameSize - 1));
        // With seven pending, the read asks for exactly the free space, 1017, so these rows take
        // kBufferSize as 1024. The port keeps the rest.
        QCOMPARE(port.largestRead, qint64(1017));
        QCOMPARE(d.freeSpace(), 0);
        QCOMPARE(port.waiting, qint64(5000 - 1017));
        // With no space left, readFrom asks the port for nothing and its count stays as it was.
        QCOMPARE(d.readFrom(&port), 0);
        QCOMPARE(port.waiting, qint64(5000 - 1017));
        d.scan(0);
        // The scan again leaves seven pending, so 1017 bytes fit once more.
        QCOMPARE(d.readFrom(&port), 1017);
    }

    void pollSchedule()
    {
        IOPollSchedule schedule;
        QMap<int, int> sent;
        QList<int> valuePasses;
        // Value commands come at passes 200 and 210, then 410 and 420, and so on. The counts
        // expect ten of each value command in 2100 passes, leaving 2100 - 20 = 2080 polls.
        for (int pass = 1; pass <= 2100; ++pass) {
            const int c = schedule.next();
            ++sent[c];
            if (c != IOPollSchedule::kPoll)
                valuePasses << pass;
        }
        QCOMPARE(sent.value(2), 2080);
        QCOMPARE(sent.value(3), 10);
        QCOMPARE(sent.value(4), 10);
        QCOMPARE(valuePasses.mid(0, 4), QList<int>({200, 210, 410, 420}));
        // The index where each command's values begin, as measuredValues uses them; -1 for the
        // poll, which carries no values.
        QCOMPARE(IOPollSchedule::firstValueIndex(3), 0);
        QCOMPARE(IOPollSchedule::firstValueIndex(4), 8);
        QCOMPARE(IOPollSchedule::firstValueIndex(2), -1);
    }
};

QTEST_GUILESS_MAIN(TstIOReplyDecoder)
#include "tst_ioreplydecoder.moc"
