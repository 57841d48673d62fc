#include "sciexecobjrecv.h"

#include "logratelimiter.h"
#include "messaginglimits.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <cstring>
#include <limits>

namespace {
// The value of a "Name: value" line: everything after the first run of colons,
// runs of colons inside shrinking to one.
QString headerValue(const QString& line)
{
    QStringList pieces = line.split(':', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return QString();
    pieces.removeFirst();
    return pieces.join(':');
}

// A "Content-Length" value: a decimal number (blanks around it ignored), 0
// for anything else. A number of more digits than 64 bits hold counts as the
// largest length, never as 0: a cut-off must not turn it into an empty body.
qint64 lengthValue(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, 10);
    if (ok)
        return v;
    static const QRegularExpression digits(QStringLiteral("^\\+?[0-9]+$"));
    return digits.match(t).hasMatch() ? std::numeric_limits<qint64>::max() : 0;
}

// The first occurrence of needle in hay[from, to), or -1; never reads past to.
int indexIn(const QByteArray& hay, const QByteArray& needle, int from, int to)
{
    if (needle.isEmpty() || from < 0 || to > hay.size() || to - from < needle.size())
        return -1;
    const void* hit = memmem(hay.constData() + from, size_t(to - from), needle.constData(), size_t(needle.size()));
    return hit ? int(static_cast<const char*>(hit) - hay.constData()) : -1;
}

struct Part {
    bool json = false;
    QVariant value;   // JSON part: the object, or the content as text
    QByteArray raw;   // raw part
};

// The part name: the text between the double quotes after the first name= of the
// Content-Disposition line ("filename=" of other senders does not count).
QString partName(const QString& dispositionLine)
{
    static const QRegularExpression re(R"re((?:^|[;\s])name="(\S+?)")re");
    const QRegularExpressionMatch m = re.match(dispositionLine);
    return m.hasMatch() ? m.captured(1) : QString();
}

// An image from its description and raw part, or an empty matrix when they do not
// describe one: dimensions must be positive and bounded, the channel count one the
// panel handles, and the product (in 64 bits) the raw part's exact length.
cv::Mat imageFrom(const QJsonObject& info, const QByteArray& raw)
{
    const int c = info.value("channels").toInt();
    const int w = info.value("size_width").toInt();
    const int h = info.value("size_height").toInt();
    if (w <= 0 || h <= 0 || w > MessagingLimits::kMaxImageSide || h > MessagingLimits::kMaxImageSide)
        return cv::Mat();
    if (c != 1 && c != 3)
        return cv::Mat();
    if (qint64(w) * h * c != raw.size())
        return cv::Mat();
    cv::Mat m(h, w, c == 1 ? CV_8UC1 : CV_8UC3);
    memcpy(m.data, raw.constData(), size_t(raw.size()));
    return m;
}
// A peer that keeps sending such parts must not fill the log.
void logDroppedImage(const QString& part, const QJsonObject& info, int bytes)
{
    static LogRateLimiter limiter(5);
    int held = 0;
    if (!limiter.allow(&held))
        return;
    qWarning().noquote() << "image part" << part << "dropped: described as"
                         << QString("%1x%2x%3").arg(info.value("size_width").toInt()).arg(info.value("size_height").toInt())
                                .arg(info.value("channels").toInt())
                         << "but" << bytes << "bytes came" << (held ? QString("(%1 more held back)").arg(held) : QString());
}
} // namespace

SCI_ExecObj_Recv::SCI_ExecObj_Recv(const QByteArray& header, int key)
{
    m_sessionKey = key;
    const int nul = header.indexOf('\0');
    m_header = QString::fromUtf8(nul < 0 ? header : header.left(nul));
    const QStringList lines = m_header.split("\r\n", Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        if (line.contains("HTTP/1.1")) {
            if (line.startsWith("HTTP/1.1")) {
                m_method = "Response";
                m_isResponse = true;
            } else {
                const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
                if (parts.size() >= 3) {
                    m_method = parts.at(0);
                    m_url = parts.at(1);
                }
            }
        }
        if (line.contains("User-Agent"))
            m_userAgent = headerValue(line).remove(' ');
        if (line.contains("Content-Type"))
            m_contentType = headerValue(line);
        if (line.contains("Content-Length"))
            m_contentLength = lengthValue(headerValue(line));
    }
    m_data.url = m_url;
    m_data.taskId = m_userAgent;
    m_data.sessionKey = key;
}

qint64 SCI_ExecObj_Recv::getNeedLength() const
{
    return qint64(m_contentLength) - m_body.size();
}

bool SCI_ExecObj_Recv::lengthAcceptable() const
{
    return m_contentLength <= MessagingLimits::kMaxContentLength;
}

void SCI_ExecObj_Recv::reserveBody()
{
    if (m_contentLength > 0 && lengthAcceptable())
        m_body.reserve(int(m_contentLength));
}

bool SCI_ExecObj_Recv::analysisIntegrality()
{
    if (getNeedLength() > 0)
        return false;
    if ((m_method == "GET" || m_method == "PUT") && !m_url.isEmpty())
        return true;
    if (!((m_method == "POST" && !m_url.isEmpty()) || m_method == "Response"))
        return false;
    if (m_contentType.contains("application/json"))
        return analysisIntegrality_json(m_body, m_data);
    if (m_contentType.contains("multipart/form-data")) {
        const int eq = m_contentType.indexOf('=');
        if (eq < 0)
            return false;
        return analysisIntegrality_multipart(m_contentType.mid(eq + 1).toUtf8(), m_body, m_data);
    }
    if (m_contentType.contains("application/octet-stream"))
        return analysisIntegrality_file(m_body, m_data);
    return false;
}

bool SCI_ExecObj_Recv::analysisIntegrality_json(const QByteArray& body, CTask_FormData& data)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isNull())
        return false;
    data.fields["body"] = doc.object();
    return true;
}

bool SCI_ExecObj_Recv::analysisIntegrality_file(const QByteArray& body, CTask_FormData& data)
{
    data.files.clear();
    data.files[""] = body;
    return true;
}

bool SCI_ExecObj_Recv::analysisIntegrality_multipart(const QByteArray& boundary, const QByteArray& body,
                                                     CTask_FormData& data)
{
    if (boundary.isEmpty())
        return true;
    QMap<QString, Part> parts;
    const char* base = body.constData();
    int pos = 0;
    while (pos < body.size()) {
        const int at = indexIn(body, boundary, pos, body.size());
        if (at < 0)
            break;
        const int segStart = pos;
        pos = at + boundary.size() + 2;
        if (at == segStart)
            continue;
        const int headEnd = indexIn(body, "\r\n\r\n", segStart, at);
        if (headEnd < 0)
            continue;
        const QByteArray head = QByteArray::fromRawData(base + segStart, headEnd - segStart);
        // The content ends with the CR LF before the next delimiter; a segment
        // too short to hold even that has empty content.
        const int contentStart = headEnd + 4;
        const int contentLength = qMax(0, at - contentStart - 2);
        const QByteArray content = QByteArray::fromRawData(base + contentStart, contentLength);
        QString name;
        QString type;
        const QList<QByteArray> headLines = head.split('\n');
        for (QByteArray line : headLines) {
            if (line.endsWith('\r'))
                line.chop(1);
            const int nul = line.indexOf('\0');
            const QString text = QString::fromLatin1(nul < 0 ? line : line.left(nul));
            if (text.contains("Content-Disposition"))
                name = partName(text);
            if (text.contains("Content-Type")) {
                const QStringList pieces = text.split(':');
                if (pieces.size() == 2)
                    type = pieces.at(1);
            }
        }
        if (name.isEmpty())
            continue;
        Part p;
        if (type.contains("application/json")) {
            const QJsonDocument doc = QJsonDocument::fromJson(content);
            if (doc.isNull())
                continue;
            p.json = true;
            p.value = doc.object();
        } else if (type.contains("application/octet-stream")) {
            p.raw = content; // refers to body, which outlives the parts
        } else {
            p.json = true;
            p.value = QString::fromUtf8(content);
        }
        parts[name] = p;
    }
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        if (!it->json)
            continue;
        const QJsonObject info = it->value.toJsonObject();
        const bool isObject = it->value.userType() == QMetaType::QJsonObject;
        if (isObject && info.contains("data_type") && it.key().contains("-matinfo")) {
            const auto raw = parts.constFind(info.value("datakey").toString());
            if (raw != parts.cend() && !raw->json) {
                const cv::Mat m = imageFrom(info, raw->raw);
                if (!m.empty())
                    data.images[it.key()] = m;
                else
                    logDroppedImage(it.key(), info, raw->raw.size());
            }
            continue;
        }
        data.fields[it.key()] = it->value;
    }
    return true;
}
