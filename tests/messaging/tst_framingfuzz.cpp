/*
 * Runs a fixed set of well-formed messages, randomly mutated copies of them and plain random bytes
 * through the message parser and through a live session, checking only that nothing crashes and
 * that the session's buffer stays bounded. corpus supplies the starting messages, mutate applies
 * one to four random edits to one of them, and decode runs the parser steps in the order the
 * session uses: header, then length check, then body, then full analysis. Every generator is
 * seeded with a constant, so each run replays the same inputs.
 */
#include "messaginglimits.h"
#include "sciexecobjrecv.h"
#include "session.h"
#include "socketpair.h"
#include "streamfixture.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {
// The messages every mutation starts from: each form the parser decodes.
QList<QByteArray> corpus()
{
    using StreamFixture::rawMessage;
    QList<QByteArray> c;
    c << StreamFixture::build().messages;
    // The extra multipart form declares a one-channel 2x2 matrix followed by its four-byte data
    // part, so the sizes in the description match the body.
    c << rawMessage("HTTP/1.1 200 OK\r\nUser-Agent: m\r\nContent-Type: multipart/form-data;boundary=XY",
                    "XY\r\nContent-Disposition: form-data; name=\"a-matinfo\"\r\nContent-Type: application/json\r\n\r\n"
                    "{\"channels\":1,\"data_type\":\"data_type\",\"datakey\":\"a\",\"size_height\":2,\"size_width\":2}\r\n"
                    "XY\r\nContent-Disposition: form-data; name=\"a\"\r\nContent-Type: application/octet-stream\r\n\r\nabcd\r\nXY\r\n");
    return c;
}

QByteArray mutate(QByteArray m, QRandomGenerator& rng, bool hugeLengths = true)
{
    // One to four edits are applied, each to the result of the one before.
    const int steps = 1 + int(rng.bounded(4));
    for (int s = 0; s < steps; ++s) {
        const int size = m.size();
        // An empty message has no valid index, so every edit position falls back to 0.
        const int at = size ? int(rng.bounded(size)) : 0;
        switch (rng.bounded(8)) {
        case 0: // flip a byte
            if (size)
                m[at] = char(rng.bounded(256));
            break;
        case 1: // insert random bytes
            // i starts at 0..7 and counts down to 0 inclusive, so one to eight bytes are inserted.
            for (int i = int(rng.bounded(8)); i >= 0; --i)
                m.insert(at, char(rng.bounded(256)));
            break;
        case 2: // delete a range
            m.remove(at, int(rng.bounded(16)) + 1);
            break;
        case 3: // duplicate a range
            // The copied slice holds 0 to 63 bytes, and is shorter when it would run past the end.
            m.insert(at, m.mid(at, int(rng.bounded(64))));
            break;
        case 4: { // another announced length
            const int cl = m.indexOf("Content-Length: ");
            if (cl >= 0) {
                const int eol = m.indexOf("\r\n", cl);
                static const qint64 lengths[] = {0, 1, -1, 7, 99, -2147483647, 4294967296LL, 2147483647, 70000000};
                // The offset of 16 skips the text "Content-Length: ". With hugeLengths false only
                // the first seven values can be drawn, so 2147483647 and 70000000 never occur.
                m.replace(cl + 16, eol - cl - 16, QByteArray::number(lengths[rng.bounded(hugeLengths ? 9 : 7)]));
            }
            break;
        }
        case 5: // truncate
            m.truncate(at);
            break;
        case 6: { // another number inside a description
            static const char* keys[] = {"\"channels\":", "\"size_width\":", "\"size_height\":"};
            const int k = m.indexOf(keys[rng.bounded(3)]);
            if (k >= 0) {
                static const char* values[] = {"-1", "0", "65536", "4294967296", "3.5", "\"2\"", "2147483647"};
                // The value runs from just after the colon up to the next comma or closing brace.
                // An empty value is left as it is.
                const int v = m.indexOf(':', k) + 1;
                int e = v;
                while (e < m.size() && m[e] != ',' && m[e] != '}')
                    ++e;
                if (e > v)
                    m.replace(v, e - v, values[rng.bounded(7)]);
            }
            break;
        }
        default: // drop or double the boundary's first byte somewhere
            // Only the first match at or after the random position loses its first byte.
            if (const int b = m.indexOf("tcpservreactor", at); b >= 0)
                m.remove(b, 1);
            break;
        }
    }
    return m;
}

// Decodes as the session does, with whatever body followed the header.
void decode(const QByteArray& m)
{
    const int end = m.indexOf("\r\n\r\n");
    // Without a blank line the whole message is taken as the header and the body stays empty.
    SCI_ExecObj_Recv recv(end < 0 ? m : m.left(end), 1);
    // The body is added only after the header's announced length has been accepted.
    if (!recv.lengthAcceptable())
        return;
    recv.addBody(end < 0 ? QByteArray() : m.mid(end + 4));
    // Every image the parser returns must cover a nonzero number of bytes.
    if (recv.analysisIntegrality()) {
        const CTask_FormData d = recv.getFormData();
        for (const cv::Mat& img : d.images)
            QVERIFY(img.total() * img.elemSize() > 0);
    }
}
} // namespace

// Random and mutated messages through the parser and through a session: nothing
// may crash or touch memory outside its buffers (this runs under AddressSanitizer).
class TstFramingFuzz : public QObject {
    Q_OBJECT
private slots:
    void mutatedMessages()
    {
        const QList<QByteArray> base = corpus();
        // The corpus has to hold at least eight messages before mutation starts.
        QVERIFY(base.size() >= 8);
        QRandomGenerator rng(20240315);
        for (int i = 0; i < 20000; ++i)
            decode(mutate(base[int(rng.bounded(base.size()))], rng));
    }

    void randomBytes()
    {
        QRandomGenerator rng(99);
        for (int i = 0; i < 3000; ++i) {
            QByteArray m(int(rng.bounded(400)), '\0');
            for (char& c : m)
                c = char(rng.bounded(256));
            decode("POST /x HTTP/1.1\r\n" + m);
            // The same bytes are decoded once behind a valid request line and once alone, so both
            // the header parser and the body paths get hit.
            decode(m);
            CTask_FormData d;
            // The multipart analysis is also called directly, with the first zero to three bytes
            // of the random data as its boundary.
            SCI_ExecObj_Recv::analysisIntegrality_multipart(m.left(int(rng.bounded(4))), m, d);
        }
    }

    void mutatedStreamsThroughASession()
    {
        const QList<QByteArray> base = corpus();
        QRandomGenerator rng(4711);
        for (int round = 0; round < 12; ++round) {
            SocketPair pair;
            QVERIFY(pair.open());
            Session session(nullptr, pair.accepted.data(), round);
            int emitted = 0;
            connect(&session, &Session::sigRequest, this, [&emitted] { ++emitted; });
            connect(&session, &Session::sigResponse_sync, this, [&emitted] { ++emitted; });
            QByteArray stream;
            for (int i = 0; i < 150; ++i) {
                const QByteArray& m = base[int(rng.bounded(base.size()))];
                // rng.bounded(3) is nonzero two times in three, so most messages go through
                // unchanged. Huge announced lengths are allowed only in even rounds.
                stream += rng.bounded(3) ? m : mutate(m, rng, round % 2 == 0);
            }
            qint64 sent = 0;
            // The loop writes pieces of 1 to 300 bytes and stops early once the session has closed
            // the connection.
            for (int pos = 0; pos < stream.size() && session.isWorking();) {
                const int n = qMin(stream.size() - pos, 1 + int(rng.bounded(300)));
                pair.client->write(stream.mid(pos, n));
                pos += n;
                sent += n;
                // It waits until the session has counted every byte sent so far, so the next piece
                // always arrives in a separate read.
                QTRY_VERIFY_WITH_TIMEOUT(session.receivedBytes() >= sent || !session.isWorking(), 10000);
            }
            // However the stream was damaged, the session's buffer must stay within the
            // header-block cap plus 400 bytes.
            QVERIFY(session.bufferedBytes() <= MessagingLimits::kMaxHeaderBlock + 400);
        }
    }
};

QTEST_GUILESS_MAIN(TstFramingFuzz)
#include "tst_framingfuzz.moc"
