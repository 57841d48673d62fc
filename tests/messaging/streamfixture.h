#pragma once
#include "sciexecobjsend.h"
#include "taskformdata.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <opencv2/core.hpp>

// A stream of messages of every form the parser meets, and a plain text view of
// the records it should yield, for comparing what a receiver emitted.
namespace StreamFixture {

inline QByteArray rawMessage(const QByteArray& head, const QByteArray& body)
{
    return head + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// One line per record: kind, url, task id, fields as JSON, image names and sizes, files.
inline QString describe(const CTask_FormData& d)
{
    QString s = QString("%1|%2|%3|").arg(d.url.isEmpty() ? "response" : "request", d.url, d.taskId);
    QJsonObject fields;
    for (auto it = d.fields.cbegin(); it != d.fields.cend(); ++it)
        fields[it.key()] = QJsonValue::fromVariant(it.value());
    s += QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact));
    for (auto it = d.images.cbegin(); it != d.images.cend(); ++it) {
        const cv::Mat& m = it.value();
        int sum = 0;
        for (size_t i = 0; i < m.total() * m.elemSize(); ++i)
            sum = (sum * 31 + m.data[i]) & 0xffffff;
        s += QString("|img %1 %2x%3x%4 #%5").arg(it.key()).arg(m.cols).arg(m.rows).arg(m.channels()).arg(sum);
    }
    for (auto it = d.files.cbegin(); it != d.files.cend(); ++it)
        s += QString("|file '%1' %2").arg(it.key(), QString::fromLatin1(it.value().toHex()));
    return s;
}

struct Stream {
    QByteArray bytes;
    QStringList expected;
    QList<QByteArray> messages; // the pieces of bytes, one message (or dropped block) each
};

inline Stream build()
{
    Stream st;
    auto add = [&st](const QByteArray& bytes, const QString& expected) {
        st.bytes += bytes;
        st.messages << bytes;
        if (!expected.isEmpty())
            st.expected << expected;
    };
    add(rawMessage("POST /inline/bymain/heartbeat HTTP/1.1\r\nUser-Agent: t1\r\nContent-Type: application/json", "{\"a\":1}"),
        "request|/inline/bymain/heartbeat|t1|{\"body\":{\"a\":1}}");
    add(rawMessage("HTTP/1.1 200 OK\r\nUser-Agent: t2\r\nContent-Type: application/json", "{\"code\":0,\"msg\":\"OK\"}"),
        "response||t2|{\"body\":{\"code\":0,\"msg\":\"OK\"}}");
    // A header block with no HTTP/1.1 line is dropped; what follows still parses.
    add("garbage line\r\nmore garbage\r\n\r\n", QString());
    // A start line alone is not followed by CR LF inside its block: dropped.
    add("HTTP/1.1 200 OK\r\n\r\n", QString());
    // Lines before the start line are ignored.
    add(rawMessage("noise\r\nHTTP/1.1 200 OK\r\nUser-Agent: t3\r\nContent-Type: application/octet-stream", QByteArray("\x00\x01\r\n\r\nz", 7)),
        "response||t3|{}|file '' 00010d0a0d0a7a");
    // Without Content-Length, or with 0, the message ends at its header.
    add("GET /nolength HTTP/1.1\r\nUser-Agent: t4\r\n\r\n", "request|/nolength|t4|{}");
    add(rawMessage("PUT /zero HTTP/1.1\r\nUser-Agent: t5", ""), "request|/zero|t5|{}");
    // A GET with a body: the body is consumed, not decoded.
    add(rawMessage("GET /g HTTP/1.1\r\nUser-Agent: t6\r\nContent-Type: text/plain", "0123456789"), "request|/g|t6|{}");
    // Undecodable: dropped after its body, the stream stays in step.
    add(rawMessage("HTTP/1.1 200 OK\r\nUser-Agent: bad\r\nContent-Type: application/json", "{broken"), QString());
    CTask_FormData img;
    img.taskId = "t7";
    img.fields["meta"] = QJsonObject{{"n", 2}};
    cv::Mat m(3, 5, CV_8UC3);
    for (size_t i = 0; i < m.total() * 3; ++i)
        m.data[i] = uchar(i * 13);
    img.images["K"] = m;
    QByteArray body;
    for (const QByteArray& p : SCI_ExecObj_Send::multipartPieces(img))
        body += p;
    CTask_FormData expectImg = img;
    expectImg.images.clear();
    expectImg.images["K-matinfo"] = m;
    add(SCI_ExecObj_Send::headerBlock(img, SCI_ExecObj_Send::multipartContentType(), body.size()) + body, describe(expectImg));
    add(rawMessage("POST /last HTTP/1.1\r\nUser-Agent: t8\r\nContent-Type: application/json", "[1]"), "request|/last|t8|{\"body\":{}}");
    return st;
}

} // namespace StreamFixture
