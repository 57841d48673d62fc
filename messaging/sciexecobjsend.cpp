/*
 * Turns one record into the transport's HTTP-style bytes and writes them on a socket that
 * SerializeWrite lends for just that call. SerializeWrite picks the form from getTaskPkgType: a
 * JSON request or response, a multipart body with a JSON description and raw pixels per image, or
 * a file streamed by a PacedWriter. The static builders produce the header block and bodies first,
 * so their sizes give Content-Length before anything is written. File and in-memory paced sends
 * hand the socket and an opened device to a PacedWriter and return before the bytes are out.
 */
#include "sciexecobjsend.h"

#include "imgsendreport.h"
#include "messaginglimits.h"
#include "pacedwriter.h"

#include <QAtomicInt>
#include <QBuffer>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

namespace {
// Shared by every sender on every thread, hence atomic; each paced send takes the next number so
// its "before" and "after" log lines can be paired.
QAtomicInt fileSendCounter;
QAtomicInt fixLandCounter;

const QString kNoFileMsg = QString::fromUtf8("未查询到需要获取的图片文件");

QByteArray compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Opens one part: boundary line, Content-Disposition with the part name, Content-Type, then the
// empty line, so the part's content follows directly.
QByteArray partHead(const QString& name, const char* type)
{
    return SCI_ExecObj_Send::boundary() + "\r\nContent-Disposition: form-data; name=\"" + name.toUtf8() +
           "\"\r\nContent-Type: " + type + "\r\n\r\n";
}

// The pixels as they travel: 8-bit, stored row after row without gaps.
cv::Mat wireImage(const cv::Mat& m)
{
    // Assigning a cv::Mat shares its pixels, so an 8-bit continuous image is passed on without a
    // copy; another depth is converted (a CV_32FC3 image becomes CV_8UC3), and a non-continuous
    // one, such as a region of a larger image, is cloned so that rows*cols*channels bytes from
    // data are exactly its pixels.
    cv::Mat out = m;
    if (out.depth() != CV_8U)
        m.convertTo(out, CV_MAKETYPE(CV_8U, m.channels()));
    if (!out.isContinuous())
        out = out.clone();
    return out;
}
} // namespace

SCI_ExecObj_Send::SCI_ExecObj_Send(const CTask_FormData& data) : m_data(data) {}

const QByteArray& SCI_ExecObj_Send::boundary()
{
    // Built once on first use and shared; these same bytes open every part and close the body.
    static const QByteArray b = QByteArray(24, '-') + "tcpservreactor";
    return b;
}

QByteArray SCI_ExecObj_Send::multipartContentType()
{
    return "multipart/form-data;boundary=" + boundary();
}

bool SCI_ExecObj_Send::connected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

QByteArray SCI_ExecObj_Send::headerBlock(const CTask_FormData& data, const QByteArray& contentType, qint64 length)
{
    // A url gives a request line such as "POST /x HTTP/1.1"; an empty url gives the fixed status
    // line, matching the rule that an empty url marks a response.
    QByteArray h;
    if (!data.url.isEmpty())
        h += QString("%1 %2 HTTP/1.1").arg(data.method, data.url).toUtf8();
    else
        h += "HTTP/1.1 200 OK";
    // The task id travels as User-Agent; the receiving session uses that value as the key when it
    // stamps the task's timing.
    h += "\r\nUser-Agent: " + data.taskId.toUtf8();
    h += "\r\nContent-Type: " + contentType;
    h += "\r\nContent-Length: " + QByteArray::number(length);
    h += "\r\n\r\n";
    return h;
}

QByteArray SCI_ExecObj_Send::requestJsonBody(const CTask_FormData& data)
{
    // Only the first field is sent; with no fields the body is "{}".
    if (data.fields.isEmpty())
        return "{}";
    return compact(data.fields.first().toJsonObject());
}

QByteArray SCI_ExecObj_Send::responseJsonBody(const CTask_FormData& data, int code, const QString& msg)
{
    // With code 0, msg "OK" and no fields this gives {"code":0,"msg":"OK"}; QJsonObject keeps keys
    // sorted, so "result" follows "msg" when present.
    QJsonObject o{{"code", code}, {"msg", msg}};
    if (!data.fields.isEmpty())
        o["result"] = data.fields.first().toJsonObject();
    return compact(o);
}

QList<QByteArray> SCI_ExecObj_Send::multipartPieces(const CTask_FormData& data)
{
    QList<QByteArray> pieces;
    for (auto it = data.fields.cbegin(); it != data.fields.cend(); ++it) {
        // Only fields holding a QJsonObject become parts; any other value is left out of the body.
        if (it.value().userType() != QMetaType::QJsonObject)
            continue;
        pieces << partHead(it.key(), "application/json") + compact(it.value().toJsonObject()) + "\r\n";
    }
    for (auto it = data.images.cbegin(); it != data.images.cend(); ++it) {
        const cv::Mat& m = it.value();
        // Each image goes out as a JSON part with its rows, cols and channels under the "-matinfo"
        // name, then an octet-stream part with the raw pixels.
        const QJsonObject info{{"channels", m.channels()},
                               {"data_type", "data_type"},
                               {"datakey", it.key()},
                               {"size_height", m.rows},
                               {"size_width", m.cols}};
        pieces << partHead(it.key() + "-matinfo", "application/json") + compact(info) + "\r\n" +
                      partHead(it.key(), "application/octet-stream");
        // Assumes one byte per channel and no row gaps, which Integrality_Mat ensures with
        // wireImage first; a 480x640 three-channel image gives 921600 bytes.
        const qint64 bytes = qint64(m.rows) * m.cols * m.channels();
        pieces << QByteArray::fromRawData(reinterpret_cast<const char*>(m.data), m.empty() ? 0 : int(bytes));
        pieces << QByteArray("\r\n");
    }
    pieces << boundary() + "\r\n";
    return pieces;
}

void SCI_ExecObj_Send::SerializeWrite(QTcpSocket* socket)
{
    // The socket is held only during this call; every writer checks connected() against it, and it
    // is cleared afterwards so the stored record keeps no socket.
    m_socket = socket;
    switch (m_data.getTaskPkgType()) {
    // Type 0 falls to default and writes nothing.
    case 1:
        if (!m_data.url.isEmpty())
            Integrality_RequestJson(m_data);
        else
            Integrality_ResponseJson(m_data, 0, "OK");
        break;
    case 2: {
        // Measures only building and writing into the socket's buffer, and reports it in seconds.
        QElapsedTimer t;
        t.start();
        Integrality_Mat(m_data);
        ImgSendReport::instance().add(t.nsecsElapsed() / 1e9);
        break;
    }
    case 3: {
        // Type 3 guarantees files is non-empty, so firstKey is valid; a missing file on a response
        // is answered with code 1 and the fixed message, while on a request nothing is sent.
        const QString path = m_data.files.firstKey();
        const bool named = !path.isEmpty() || !m_data.files.first().isEmpty();
        if (named && QFile::exists(path))
            Integrality_ResponseFile(m_data);
        else if (m_data.url.isEmpty())
            Integrality_ResponseJson(m_data, 1, kNoFileMsg);
        break;
    }
    default:
        break;
    }
    m_socket = nullptr;
}

void SCI_ExecObj_Send::Integrality_RequestJson(const CTask_FormData& data)
{
    if (!connected())
        return;
    const QByteArray body = requestJsonBody(data);
    m_socket->write(headerBlock(data, "application/json", body.size()) + body);
}

void SCI_ExecObj_Send::Integrality_ResponseJson(const CTask_FormData& data, int code, const QString& msg)
{
    if (!connected())
        return;
    const QByteArray body = responseJsonBody(data, code, msg);
    m_socket->write(headerBlock(data, "application/json", body.size()) + body);
}

void SCI_ExecObj_Send::Integrality_Mat(const CTask_FormData& data)
{
    if (!connected())
        return;
    // Converts a copy so the caller's images stay untouched; the copy outlives the raw pixel
    // pieces because both live until the writes below return.
    CTask_FormData wire = data;
    for (auto it = wire.images.begin(); it != wire.images.end(); ++it)
        it.value() = wireImage(it.value());
    const QList<QByteArray> pieces = multipartPieces(wire);
    qint64 length = 0;
    // Content-Length is summed from the very pieces written, so header and body agree.
    for (const QByteArray& p : pieces)
        length += p.size();
    m_socket->write(headerBlock(wire, multipartContentType(), length));
    for (const QByteArray& p : pieces)
        m_socket->write(p);
}

void SCI_ExecObj_Send::Integrality_ResponseFile(const CTask_FormData& data)
{
    // The file is opened before the connection is checked; on either failure it is deleted here,
    // otherwise the writer takes it.
    auto* file = new QFile(data.files.firstKey());
    if (!file->open(QIODevice::ReadOnly) || !connected()) {
        delete file;
        return;
    }
    // The size is read once and used both for Content-Length and for the number of bytes the
    // writer sends.
    const qint64 size = file->size();
    const int n = fileSendCounter.fetchAndAddRelaxed(1) + 1;
    auto* writer = new PacedWriter(m_socket, file, size, MessagingLimits::kFileTimeoutMs, "file transfer");
    QObject::connect(writer, &PacedWriter::finished, [n] {
        qInfo().noquote() << "qambug:" << "*** SCI_ExecObj_Send::Integrality_ResponseFile after" << n;
    });
    qInfo().noquote() << "qambug:" << "*** SCI_ExecObj_Send::Integrality_ResponseFile before" << n;
    // The header goes to start so it is written ahead of the file bytes.
    writer->start(headerBlock(data, "application/octet-stream", size));
}

void SCI_ExecObj_Send::SendFixLand(const QByteArray& bytes)
{
    if (!connected())
        return;
    // Wraps the bytes in a read-only QBuffer so the same PacedWriter that streams files can stream
    // memory; start gets an empty header because this send has none.
    auto* buffer = new QBuffer;
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    const int n = fixLandCounter.fetchAndAddRelaxed(1) + 1;
    auto* writer = new PacedWriter(m_socket, buffer, bytes.size(), MessagingLimits::kFixLandTimeoutMs, "paced send");
    QObject::connect(writer, &PacedWriter::finished,
                     [n] { qInfo().noquote() << "qambug:" << "*** SCI_ExecObj_Send::SendFixLand after" << n; });
    qInfo().noquote() << "qambug:" << "*** SCI_ExecObj_Send::SendFixLand before" << n;
    writer->start(QByteArray());
}

void SCI_ExecObj_Send::SendFixLand(QTcpSocket* socket, const QByteArray& bytes)
{
    // Same lend-and-clear pattern as SerializeWrite.
    m_socket = socket;
    SendFixLand(bytes);
    m_socket = nullptr;
}
