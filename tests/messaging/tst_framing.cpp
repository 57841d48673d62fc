/*
 * Exercises the message format of SCI_ExecObj_Send and SCI_ExecObj_Recv over a connected
 * SocketPair. Messages written by SerializeWrite are read back as a header block plus
 * Content-Length bytes, then compared with fixed text or decoded again through decode(). Parser
 * cases give SCI_ExecObj_Recv hand-made headers and bodies, many of them malformed, and check
 * which fields and images survive. Other cases cover PacedWriter streaming and its stall timeout,
 * SendFixLand, and the ImgSendReport line. init rebuilds the pair before every test, so bytes left
 * over from one test never reach the next.
 */
#include "imgsendreport.h"
#include "messaginglimits.h"
#include "pacedwriter.h"
#include "sciexecobjrecv.h"
#include "sciexecobjsend.h"
#include "socketpair.h"

#include <QBuffer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {
// ok holds analysisIntegrality. contentLength and bodySize stay −1 when the message has no blank
// line ending its header.
struct Decoded {
    bool ok = false;
    int contentLength = -1;
    qint64 bodySize = -1;
    CTask_FormData data;
};

// Decodes one whole message as the session does: the header block from its
// HTTP/1.1 line, then the announced body.
Decoded decode(const QByteArray& message, int key = 7)
{
    Decoded d;
    const int end = message.indexOf("\r\n\r\n");
    if (end < 0)
        return d;
    // key becomes the session key of the decoded form data; roundTripJson expects the default 7.
    SCI_ExecObj_Recv recv(message.left(end), key);
    const QByteArray body = message.mid(end + 4);
    recv.addBody(body);
    d.contentLength = recv.contentLength();
    d.bodySize = body.size();
    d.ok = recv.analysisIntegrality();
    d.data = recv.getFormData();
    return d;
}

// Content-Length is always the true body size, so parser rows can only disagree with it by what
// the header text says.
QByteArray message(const QByteArray& head, const QByteArray& body)
{
    return head + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// One multipart part: boundary line, disposition and type headers, a blank line, then the content
// followed by CRLF.
QByteArray part(const QByteArray& name, const QByteArray& type, const QByteArray& content)
{
    return SCI_ExecObj_Send::boundary() + "\r\nContent-Disposition: form-data; name=\"" + name +
           "\"\r\nContent-Type: " + type + "\r\n\r\n" + content + "\r\n";
}

// The default content type comes from the sender, so its boundary matches the one that part()
// writes.
QByteArray multipartMessage(const QByteArray& body, const QByteArray& type = SCI_ExecObj_Send::multipartContentType())
{
    return message("HTTP/1.1 200 OK\r\nUser-Agent: t\r\nContent-Type: " + type, body);
}

cv::Mat testImage(int rows, int cols, int type)
{
    cv::Mat m(rows, cols, type);
    cv::randu(m, 0, 255);
    return m;
}

// Size and type are compared first because cv::norm needs matching inputs; a NORM_INF of 0 means
// every element is equal.
bool samePixels(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}
} // namespace

// The transport's byte format, from both ends: what the writer puts on the wire
// and what the parser makes of it, including input nobody here wrote.
class TstFraming : public QObject {
    Q_OBJECT
    SocketPair pair;

    QByteArray sendAndRead(const CTask_FormData& data)
    {
        SCI_ExecObj_Send send(data);
        send.SerializeWrite(pair.client.get());
        return readMessage(pair.accepted);
    }
    // One whole message from s: the header block, then Content-Length bytes.
    static QByteArray readMessage(QTcpSocket* s)
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000) {
            const int end = got.indexOf("\r\n\r\n");
            if (end >= 0) {
                SCI_ExecObj_Recv head(got.left(end), 0);
                if (got.size() >= end + 4 + head.contentLength())
                    return got;
            }
            // qWait runs the event loop, which lets more bytes reach the socket.
            if (s->bytesAvailable() == 0)
                QTest::qWait(5);
            got += s->readAll();
        }
        return got;
    }

private slots:
    void init()
    {
        // The pair is a member, so it is destroyed and rebuilt in place to give each test a fresh
        // connection.
        pair.~SocketPair();
        new (&pair) SocketPair;
        QVERIFY(pair.open());
    }

    // A request puts the url in the request line and the taskId in User-Agent. The "body" object
    // becomes compact JSON, here 7 bytes.
    void goldenRequest()
    {
        CTask_FormData r;
        r.url = "/inline/bymain/heartbeat";
        r.taskId = "t1";
        r.fields["body"] = QJsonObject{{"a", 1}};
        QCOMPARE(sendAndRead(r), QByteArray("POST /inline/bymain/heartbeat HTTP/1.1\r\nUser-Agent: t1\r\n"
                                            "Content-Type: application/json\r\nContent-Length: 7\r\n\r\n{\"a\":1}"));
    }

    // An empty url makes a response with a status line. An empty response body becomes
    // {"code":0,"msg":"OK"} (21 bytes). A field named r is sent under "result", with its keys
    // sorted (b before z), for 46 bytes.
    void goldenEmptyRequestAndResponses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QVariant>("field");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("request without fields")
            << "/x" << QVariant() << QByteArray("POST /x HTTP/1.1\r\nUser-Agent: id\r\nContent-Type: application/json\r\n"
                                                "Content-Length: 2\r\n\r\n{}");
        QTest::newRow("response without fields")
            << "" << QVariant() << QByteArray("HTTP/1.1 200 OK\r\nUser-Agent: id\r\nContent-Type: application/json\r\n"
                                              "Content-Length: 21\r\n\r\n{\"code\":0,\"msg\":\"OK\"}");
        QTest::newRow("response with result")
            << "" << QVariant(QJsonObject{{"z", 2}, {"b", "x"}})
            << QByteArray("HTTP/1.1 200 OK\r\nUser-Agent: id\r\nContent-Type: application/json\r\n"
                          "Content-Length: 46\r\n\r\n{\"code\":0,\"msg\":\"OK\",\"result\":{\"b\":\"x\",\"z\":2}}");
    }
    void goldenEmptyRequestAndResponses()
    {
        QFETCH(QString, url);
        QFETCH(QVariant, field);
        QFETCH(QByteArray, expected);
        CTask_FormData r;
        r.url = url;
        r.taskId = "id";
        if (field.isValid())
            r.fields["r"] = field;
        QCOMPARE(sendAndRead(r), expected);
    }

    void missingFileResponseCountsBytes()
    {
        CTask_FormData r;
        r.taskId = "f";
        r.files["/no/such/file.png"] = QByteArray();
        const QByteArray got = sendAndRead(r);
        // Content-Length must count UTF-8 bytes, not characters; the non-ASCII message is 58
        // bytes.
        const QByteArray body = QString::fromUtf8("{\"code\":1,\"msg\":\"未查询到需要获取的图片文件\"}").toUtf8();
        QCOMPARE(body.size(), 58);
        QCOMPARE(got, "HTTP/1.1 200 OK\r\nUser-Agent: f\r\nContent-Type: application/json\r\nContent-Length: 58\r\n\r\n" + body);
    }

    // The three rows are: a request carrying images and files, a request whose body is a string
    // rather than an object, and a request naming a missing file. Each must put no bytes on the
    // socket.
    void nothingIsWritten_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("type 0: images and files") << 0;
        QTest::newRow("type 0: text field") << 1;
        QTest::newRow("request for a missing file") << 2;
    }
    void nothingIsWritten()
    {
        QFETCH(int, which);
        CTask_FormData r;
        r.url = "/x";
        if (which == 0) {
            r.images["K"] = testImage(2, 2, CV_8UC1);
            r.files["/etc/hostname"] = QByteArray();
        } else if (which == 1) {
            r.fields["body"] = QString("text");
        } else {
            r.files["/no/such/file"] = QByteArray();
        }
        SCI_ExecObj_Send(r).SerializeWrite(pair.client.get());
        QCOMPARE(SocketPair::readUntilQuiet(pair.accepted), QByteArray());
    }

    void disconnectedSocketDropsSilently()
    {
        CTask_FormData r;
        r.url = "/x";
        QTcpSocket idle;
        // Writing to an unconnected socket, and to null, must both return without queueing
        // anything.
        SCI_ExecObj_Send(r).SerializeWrite(&idle);
        SCI_ExecObj_Send(r).SerializeWrite(nullptr);
        QCOMPARE(idle.bytesToWrite(), qint64(0));
    }

    // The boundary is 24 dashes plus a fixed word, 38 bytes. The string field "skip" is dropped.
    // The image is sent as a K-matinfo JSON part followed by a K part of raw pixels, 2 × 4 × 3 =
    // 24 bytes. A final boundary line closes the body.
    void multipartLayout()
    {
        CTask_FormData r;
        r.taskId = "m";
        r.fields["meta"] = QJsonObject{{"n", 1}};
        r.fields["skip"] = QString("not an object");
        r.images["K"] = testImage(2, 4, CV_8UC3);
        const QByteArray got = sendAndRead(r);
        const QByteArray B = QByteArray(24, '-') + "tcpservreactor";
        QCOMPARE(B.size(), 38);
        const QByteArray raw(reinterpret_cast<const char*>(r.images["K"].data), 24);
        const QByteArray body = B + "\r\nContent-Disposition: form-data; name=\"meta\"\r\nContent-Type: application/json\r\n\r\n{\"n\":1}\r\n" +
                                B + "\r\nContent-Disposition: form-data; name=\"K-matinfo\"\r\nContent-Type: application/json\r\n\r\n"
                                    "{\"channels\":3,\"data_type\":\"data_type\",\"datakey\":\"K\",\"size_height\":2,\"size_width\":4}\r\n" +
                                B + "\r\nContent-Disposition: form-data; name=\"K\"\r\nContent-Type: application/octet-stream\r\n\r\n" +
                                raw + "\r\n" + B + "\r\n";
        // The boundary follows the semicolon with no space in between.
        QCOMPARE(got, "HTTP/1.1 200 OK\r\nUser-Agent: m\r\nContent-Type: multipart/form-data;boundary=" + B +
                          "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    void roundTripJson()
    {
        CTask_FormData r;
        r.url = "/yurv2/camera/x";
        r.taskId = "smartcam#20240315_142501_123_7";
        r.fields["body"] = QJsonObject{{"k", "v"}, {"n", 3}};
        const Decoded d = decode(sendAndRead(r));
        QVERIFY(d.ok);
        QCOMPARE(d.data.url, r.url);
        QCOMPARE(d.data.taskId, r.taskId);
        // The method is expected as "POST" for this request; headerParsing shows getFormData
        // reports POST even when the request line says otherwise.
        QCOMPARE(d.data.method, QString("POST"));
        QCOMPARE(d.data.sessionKey, 7);
        QCOMPARE(d.data.fields.value("body").toJsonObject(), r.fields["body"].toJsonObject());
    }

    // Covers a 4×2 view cut from a 6×9 image, whose rows are not contiguous in memory, and a
    // 16-bit image.
    void roundTripImages_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("view");
        QTest::newRow("colour") << int(CV_8UC3) << false;
        QTest::newRow("mono") << int(CV_8UC1) << false;
        QTest::newRow("non-contiguous view") << int(CV_8UC3) << true;
        QTest::newRow("16-bit") << int(CV_16UC1) << false;
    }
    void roundTripImages()
    {
        QFETCH(int, type);
        QFETCH(bool, view);
        CTask_FormData r;
        r.taskId = "img";
        r.fields["meta"] = QJsonObject{{"cam", 2}};
        cv::Mat img = testImage(6, 9, type);
        if (view)
            img = img(cv::Rect(1, 1, 4, 2));
        r.images["K"] = img;
        const QByteArray got = sendAndRead(r);
        const Decoded d = decode(got);
        QVERIFY(d.ok);
        QCOMPARE(qint64(d.contentLength), d.bodySize);
        QCOMPARE(d.data.fields.value("meta").toJsonObject(), QJsonObject({{"cam", 2}}));
        // The decoder stores the pixels under the K-matinfo key, not under K.
        QVERIFY(!d.data.images.contains("K"));
        QVERIFY(d.data.images.contains("K-matinfo"));
        cv::Mat expected = img;
        // The 16-bit image is expected to come back converted to 8-bit, so the comparison image is
        // converted in the same way.
        if (img.depth() != CV_8U)
            img.convertTo(expected, CV_8U);
        QVERIFY(samePixels(d.data.images["K-matinfo"], expected));
    }

    // The "several chunks" row is three full chunks plus 17 bytes, so the last chunk is only
    // partly filled.
    void roundTripFile_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("small") << 100;
        QTest::newRow("several chunks") << int(3 * MessagingLimits::kChunk + 17);
    }
    void roundTripFile()
    {
        QFETCH(int, size);
        QTemporaryDir dir;
        QByteArray content(size, '\0');
        for (int i = 0; i < size; ++i)
            content[i] = char(i * 7);
        QFile f(dir.filePath("pic.bin"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        CTask_FormData r;
        r.taskId = "file";
        r.files[f.fileName()] = QByteArray();
        const QByteArray got = sendAndRead(r);
        const Decoded d = decode(got);
        QVERIFY(d.ok);
        QCOMPARE(d.contentLength, size);
        // A received file is keyed by an empty name, not by the sender's path.
        QCOMPARE(d.data.files.keys(), QStringList{""});
        QCOMPARE(d.data.files.value(""), content);
        // Nothing stays paced on the socket once the body is out.
        QTRY_VERIFY(PacedWriter::activeOn(pair.client.get()) == nullptr);
    }

    // Rows expect the following. A status line gives method "Response". The content type keeps its
    // leading blank. User-Agent loses blanks and repeated colons. A first line with fewer than
    // three pieces yields no URL. Header names are case-sensitive, a non-numeric length gives 0,
    // and bytes after a NUL are ignored.
    void headerParsing_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("agent");
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("length");
        QTest::newRow("request") << QByteArray("POST /a/b HTTP/1.1\r\nUser-Agent: t1\r\nContent-Type: application/json\r\nContent-Length: 7")
                                 << "POST" << "/a/b" << "t1" << " application/json" << qint64(7);
        QTest::newRow("status line") << QByteArray("HTTP/1.1 404 Not Found\r\nUser-Agent: x\r\nContent-Length: 3")
                                     << "Response" << "" << "x" << "" << qint64(3);
        QTest::newRow("blanks in agent") << QByteArray("HTTP/1.1 200 OK\r\nUser-Agent:  a b  c ") << "Response" << "" << "abc" << "" << qint64(0);
        QTest::newRow("colons in agent") << QByteArray("HTTP/1.1 200 OK\r\nUser-Agent: a:b::c") << "Response" << "" << "a:b:c" << "" << qint64(0);
        QTest::newRow("short request line") << QByteArray("POST /a\r\nHTTP/1.1") << "Response" << "" << "" << "" << qint64(0);
        QTest::newRow("two pieces") << QByteArray("/a HTTP/1.1\r\nUser-Agent: q") << "" << "" << "q" << "" << qint64(0);
        QTest::newRow("lower-case length") << QByteArray("HTTP/1.1 200 OK\r\ncontent-length: 9") << "Response" << "" << "" << "" << qint64(0);
        QTest::newRow("length not a number") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 9x") << "Response" << "" << "" << "" << qint64(0);
        QTest::newRow("length with blanks") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length:   12  ") << "Response" << "" << "" << "" << qint64(12);
        QTest::newRow("charset kept") << QByteArray("GET /t HTTP/1.1\r\nContent-Type: application/json; charset=utf-8")
                                      << "GET" << "/t" << "" << " application/json; charset=utf-8" << qint64(0);
        QTest::newRow("text after NUL ignored") << QByteArray("GET /t HTTP/1.1\r\nUser-Agent: a\0\r\nContent-Length: 5", 47)
                                                << "GET" << "/t" << "a" << "" << qint64(0);
        // Lengths beyond 32 bits stay what they say, so that the limit refuses them.
        QTest::newRow("length above the int range") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 4294967296")
                                                    << "Response" << "" << "" << "" << qint64(4294967296LL);
        // A length too large for 64 bits is held at the largest qint64 rather than wrapping.
        QTest::newRow("length above 64 bits") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999")
                                              << "Response" << "" << "" << "" << std::numeric_limits<qint64>::max();
    }
    void headerParsing()
    {
        QFETCH(QByteArray, header);
        SCI_ExecObj_Recv recv(header, 3);
        QTEST(recv.method(), "method");
        QTEST(recv.url(), "url");
        QTEST(recv.userAgent(), "agent");
        QTEST(recv.contentType(), "type");
        QTEST(recv.contentLength(), "length");
        // getFormData reports method POST and taskId equal to the user agent, whatever the request
        // line says.
        const CTask_FormData d = recv.getFormData();
        QCOMPARE(d.method, QString("POST"));
        QCOMPARE(d.sessionKey, 3);
        QCOMPARE(d.taskId, recv.userAgent());
    }

    // Rows expect the following. POST, GET and PUT decode, and DELETE does not. A POST needs a
    // URL. A response decodes with valid JSON or octet-stream, but not with invalid or empty JSON,
    // text/plain, no type, or a multipart type lacking "=".
    void decodeRules_data()
    {
        QTest::addColumn<QByteArray>("msg");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("url");
        const QByteArray json = "{\"a\":1}";
        QTest::newRow("post json") << message("POST /p HTTP/1.1\r\nContent-Type: application/json", json) << true << "/p";
        QTest::newRow("json with charset") << message("POST /p HTTP/1.1\r\nContent-Type: application/json; charset=utf-8", json) << true << "/p";
        QTest::newRow("post without url") << message("POST HTTP/1.1\r\nContent-Type: application/json", json) << false << "";
        QTest::newRow("get with body") << message("GET /g HTTP/1.1\r\nContent-Type: text/plain", "0123456789") << true << "/g";
        QTest::newRow("put") << message("PUT /g HTTP/1.1", "") << true << "/g";
        QTest::newRow("delete") << message("DELETE /g HTTP/1.1\r\nContent-Type: application/json", json) << false << "/g";
        QTest::newRow("response 500 json") << message("HTTP/1.1 500 Oops\r\nContent-Type: application/json", json) << true << "";
        QTest::newRow("invalid json") << message("HTTP/1.1 200 OK\r\nContent-Type: application/json", "{\"a\":") << false << "";
        QTest::newRow("empty json") << message("HTTP/1.1 200 OK\r\nContent-Type: application/json", "") << false << "";
        QTest::newRow("text type") << message("HTTP/1.1 200 OK\r\nContent-Type: text/plain", "hi") << false << "";
        QTest::newRow("no type") << message("HTTP/1.1 200 OK", "hi") << false << "";
        QTest::newRow("octet") << message("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream", "raw") << true << "";
        QTest::newRow("multipart without =") << message("HTTP/1.1 200 OK\r\nContent-Type: multipart/form-data", "x") << false << "";
    }
    void decodeRules()
    {
        QFETCH(QByteArray, msg);
        QFETCH(bool, ok);
        const Decoded d = decode(msg);
        QCOMPARE(d.ok, ok);
        QTEST(d.data.url, "url");
    }

    void incompleteBodyIsNotDecoded()
    {
        SCI_ExecObj_Recv recv("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 7", 1);
        recv.addBody("{\"a\":");
        // 7 announced − 5 received = 2 bytes still needed, and nothing is decoded until they
        // arrive.
        QCOMPARE(recv.getNeedLength(), qint64(2));
        QVERIFY(!recv.analysisIntegrality());
    }

    // A JSON array still decodes, but "body" is expected to hold an empty object, not the array.
    void jsonArrayGivesEmptyObject()
    {
        const Decoded d = decode(message("HTTP/1.1 200 OK\r\nContent-Type: application/json", "[1,2]"));
        QVERIFY(d.ok);
        QCOMPARE(d.data.fields.value("body").toJsonObject(), QJsonObject());
        QCOMPARE(d.data.fields.value("body").userType(), int(QMetaType::QJsonObject));
    }

    // Each row must decode, but only well-formed parts survive. 4×2×3 = 24 raw bytes is valid and
    // 23 is not. Sides of 65536 × 65536 overflow 32 bits. 65536 × 65537 wraps to exactly 65536,
    // the raw size given, so a wrapped product must not pass as a match. Four or zero channels, a
    // datakey naming no part, a quoted or empty boundary, or a missing closing delimiter drop the
    // image.
    void malformedMultipart_data()
    {
        QTest::addColumn<QByteArray>("msg");
        QTest::addColumn<QStringList>("images");
        QTest::addColumn<QStringList>("fields");
        const QByteArray raw24(24, 'x');
        auto desc = [](int c, qint64 w, qint64 h, const char* key = "K") {
            return QByteArray("{\"channels\":") + QByteArray::number(c) + ",\"data_type\":\"data_type\",\"datakey\":\"" + key +
                   "\",\"size_height\":" + QByteArray::number(h) + ",\"size_width\":" + QByteArray::number(w) + "}";
        };
        const QByteArray B = SCI_ExecObj_Send::boundary();
        auto body = [&](const QByteArray& d, const QByteArray& raw) {
            return part("K-matinfo", "application/json", d) + part("K", "application/octet-stream", raw) + B + "\r\n";
        };
        QTest::newRow("good 4x2x3") << multipartMessage(body(desc(3, 4, 2), raw24)) << QStringList{"K-matinfo"} << QStringList{};
        QTest::newRow("23 raw bytes") << multipartMessage(body(desc(3, 4, 2), QByteArray(23, 'x'))) << QStringList{} << QStringList{};
        QTest::newRow("negative sides") << multipartMessage(body(desc(3, -4, -2), raw24)) << QStringList{} << QStringList{};
        QTest::newRow("overflowing sides") << multipartMessage(body(desc(1, 65536, 65536), QByteArray())) << QStringList{} << QStringList{};
        QTest::newRow("32-bit wrap to raw size") << multipartMessage(body(desc(1, 65536, 65536 + 1), QByteArray(65536, 'x')))
                                                 << QStringList{} << QStringList{};
        QTest::newRow("four channels") << multipartMessage(body(desc(4, 3, 2), raw24)) << QStringList{} << QStringList{};
        QTest::newRow("zero channels") << multipartMessage(body(desc(0, 4, 2), raw24)) << QStringList{} << QStringList{};
        QTest::newRow("datakey of no part") << multipartMessage(body(desc(3, 4, 2, "Q"), raw24)) << QStringList{} << QStringList{};
        QTest::newRow("quoted boundary") << multipartMessage(body(desc(3, 4, 2), raw24), "multipart/form-data; boundary=\"" + B + "\"")
                                         << QStringList{} << QStringList{};
        // A part with empty content is still kept as a field.
        QTest::newRow("short segment") << multipartMessage(B + "\r\nContent-Disposition: form-data; name=\"s\"\r\n\r\n" + B + "\r\n")
                                       << QStringList{} << QStringList{"s"};
        QTest::newRow("segment without part header end") << multipartMessage(B + "\r\nContent-Disposition: form-data; name=\"s\"\r\n" + B + "\r\n")
                                                         << QStringList{} << QStringList{};
        QTest::newRow("no closing delimiter") << multipartMessage(part("a", "application/json", "{}") + "Content-Disposition: form-data; name=\"b\"\r\n\r\nxx")
                                              << QStringList{} << QStringList{};
        QTest::newRow("nameless part") << multipartMessage(B + "\r\nContent-Type: application/json\r\n\r\n{}\r\n" + B + "\r\n")
                                       << QStringList{} << QStringList{};
        // The text part is kept and the invalid JSON part is dropped, without failing the whole
        // message.
        QTest::newRow("text part and invalid json part")
            << multipartMessage(part("t", "text/plain", "hello") + part("j", "application/json", "{bad") + B + "\r\n")
            << QStringList{} << QStringList{"t"};
        QTest::newRow("empty boundary") << multipartMessage(body(desc(3, 4, 2), raw24), "multipart/form-data;boundary=")
                                        << QStringList{} << QStringList{};
    }
    void malformedMultipart()
    {
        QFETCH(QByteArray, msg);
        QFETCH(QStringList, images);
        QFETCH(QStringList, fields);
        const Decoded d = decode(msg);
        QVERIFY(d.ok);
        QCOMPARE(d.data.images.keys(), images);
        QCOMPARE(d.data.fields.keys(), fields);
    }

    void partNameIsTheFirstNameOfTheDisposition()
    {
        // Other senders add filename="..." after the name; the name is what counts.
        const QByteArray B = SCI_ExecObj_Send::boundary();
        const QByteArray body = B + "\r\nContent-Disposition: form-data; name=\"a\"; filename=\"b\"\r\n"
                                    "Content-Type: application/json\r\n\r\n{\"v\":1}\r\n" + B + "\r\n";
        const Decoded d = decode(multipartMessage(body));
        QCOMPARE(d.data.fields.keys(), QStringList{"a"});
        QCOMPARE(d.data.fields.value("a").toJsonObject(), QJsonObject({{"v", 1}}));
    }

    void textPartKeepsItsText()
    {
        const QByteArray B = SCI_ExecObj_Send::boundary();
        // Text parts are decoded as UTF-8, so the two CJK characters come back unchanged.
        const Decoded d = decode(multipartMessage(part("t", "text/plain", QString::fromUtf8("漢字").toUtf8()) + B + "\r\n"));
        QCOMPARE(d.data.fields.value("t").toString(), QString::fromUtf8("漢字"));
    }

    // addAt returns a line on every 100th call and an empty string otherwise. The second window
    // averages (0.001 + 98 × 0.003 + 0.005) / 100 = 0.003, with min 0.001 and max 0.005. Its 100
    // sends span 1000 to 2000, giving 100.000 fps.
    void imageSendReport()
    {
        ImgSendReport report;
        QString line;
        // A hundred sends within one millisecond: reported, not divided by zero.
        for (int i = 0; i < 100; ++i)
            line = report.addAt(0.002, 1000);
        QCOMPARE(line, QString("ImgSend_Report --send:(0.002) --min/max:(0.002 / 0.002) --fps:inf"));
        for (int i = 0; i < 99; ++i)
            QVERIFY(report.addAt(i == 0 ? 0.001 : 0.003, 1000 + 10 * (i + 1)).isEmpty());
        line = report.addAt(0.005, 2000);
        QCOMPARE(line, QString("ImgSend_Report --send:(0.003) --min/max:(0.001 / 0.005) --fps:100.000"));
    }

    void fixLandArrivesWhole()
    {
        QByteArray bytes(200000, '\0');
        // The pattern repeats every 251 bytes, so a lost or repeated block whose length is a power
        // of two changes the bytes compared.
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i % 251);
        SCI_ExecObj_Send send;
        send.SendFixLand(pair.client.get(), bytes);
        QCOMPARE(SocketPair::readExactly(pair.accepted, bytes.size()), bytes);
    }

    void stalledTransferClosesTheConnection()
    {
        // The peer reads nothing: the kernel buffers fill, the paced body stops,
        // and at the time limit the connection is closed instead of being left
        // with a promised body that never comes.
        auto* source = new QBuffer;
        // 64 MiB is more than the socket buffers can take, so writing must stall.
        source->setData(QByteArray(64 * 1024 * 1024, 'z'));
        source->open(QIODevice::ReadOnly);
        // A one-byte read buffer keeps the peer from draining the connection.
        pair.accepted->setReadBufferSize(1);
        auto* writer = new PacedWriter(pair.client.get(), source, source->size(), 300, "test transfer");
        QSignalSpy finished(writer, &PacedWriter::finished);
        writer->start("HEAD");
        QVERIFY(finished.wait(10000));
        // The finished signal carries false when the transfer did not complete.
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(pair.client->state(), QAbstractSocket::UnconnectedState);
        // The peer, reading again, sees the connection end.
        pair.accepted->setReadBufferSize(0);
        // The comma expression drains the socket on each retry before checking its state.
        QTRY_VERIFY_WITH_TIMEOUT((pair.accepted->readAll(), pair.accepted->state() == QAbstractSocket::UnconnectedState), 10000);
    }
};

QTEST_GUILESS_MAIN(TstFraming)
#include "tst_framing.moc"
