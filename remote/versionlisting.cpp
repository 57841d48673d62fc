// The walk of the download server's listings.
#include "versiondownloaddialog.h"

#include "process.h"

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QRegularExpression>
#include <QTextCodec>

#include "httpfetch.h"

namespace {

constexpr int kMaxDepth = 4;
constexpr qint64 kMaxListingBytes = 1 << 20;
const char* const kSuffixes[] = {"gz", "tar", "rar"};

int gListingCalls = 0;

// The package name an entry holds, empty when none: the entry up to the end
// of the last ".gz", ".tar" or ".rar" (the first of these it holds). A
// ".tar.xz" package keeps its whole suffix.
QString packageName(const QString& entry)
{
    const int xz = entry.lastIndexOf(QLatin1String(".tar.xz"));
    if (xz >= 0)
        return entry.left(xz + 7);
    for (const char* suffix : kSuffixes) {
        const QString dotted = QLatin1Char('.') + QLatin1String(suffix);
        if (entry.contains(dotted))
            return entry.left(entry.lastIndexOf(dotted) + dotted.size());
    }
    return QString();
}

} // namespace

int VersionDownloadDialog::listingWaitMs = 1000;
// Three columns of a few pages are all the dialog shows: a server naming more
// than this is cut short rather than walked for minutes.
int VersionDownloadDialog::maxNames = 256;
int VersionDownloadDialog::walkLimitMs = 15000;

QString VersionDownloadDialog::serverAddress()
{
    // Off the panel a test or the demo names its own server; the panel
    // keeps its address in the working folder.
    QString configured = QString::fromLocal8Bit(qgetenv("MOULDPANEL_UPDATE_SERVER")).trimmed();
    if (configured.isEmpty()) {
        QFile file(QString::fromLatin1(kServerFile));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            configured = QString::fromUtf8(file.readLine(256)).trimmed();
    }
    // A host name or an address, nothing that would change the URL around it.
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]{0,252})$"));
    if (!configured.isEmpty() && !host.match(configured).hasMatch()) {
        qWarning().noquote() << "update server address not taken:" << configured;
        return QString();
    }
    return configured;
}

QString VersionDownloadDialog::listingRoot()
{
    return QStringLiteral("http://") + serverAddress() + QStringLiteral(":10440/monitor/");
}

void VersionDownloadDialog::walk()
{
    m_walking = true;
    m_walkClock.start();
    // Shown while it walks, so that the operator sees it busy and can leave
    // it; modal only once its opener runs it.
    QDialog::show();
    getNodeInfos(listingRoot());
    m_walking = false;
    if (!m_walkStopped.isEmpty())
        qWarning().noquote() << "update listing walk stopped:" << m_walkStopped;
    if (walkCancelled())
        qInfo() << "update listing walk cancelled after" << m_names << "names";
    // Its opener runs it only now, or not at all.
    hide();
}

bool VersionDownloadDialog::walkGoesOn()
{
    if (walkCancelled() || !m_walkStopped.isEmpty())
        return false;
    if (!m_walkClock.isValid())
        m_walkClock.start();
    if (m_walkClock.elapsed() >= walkLimitMs) {
        stopWalk(QStringLiteral("it took longer than %1 ms").arg(walkLimitMs));
        return false;
    }
    return true;
}

void VersionDownloadDialog::stopWalk(const QString& why)
{
    if (m_walkStopped.isEmpty())
        m_walkStopped = why;
    update();
}

bool VersionDownloadDialog::takeName()
{
    if (m_names >= maxNames) {
        stopWalk(QStringLiteral("the listings name more than %1 packages and folders").arg(maxNames));
        return false;
    }
    ++m_names;
    return true;
}

void VersionDownloadDialog::done(int result)
{
    if (m_walking)
        m_cancel.cancel();
    QDialog::done(result);
}

void VersionDownloadDialog::getNodeInfos(const QString& url)
{
    if (!walkGoesOn())
        return;
    if (m_visited.contains(url) || m_depth >= kMaxDepth) {
        qInfo().noquote() << "listing not followed again:" << url;
        return;
    }
    m_visited.insert(url);
    QByteArray body;
    const int call = ++gListingCalls;
    // The walk's time bound cuts the wait of its last listing short.
    const qint64 left = qint64(walkLimitMs) - m_walkClock.elapsed();
    const bool cutByWalk = left < listingWaitMs;
    qInfo().noquote() << "qambug:" << "*** VersionDownloadDialog::getNodeInfos before" << call;
    const HttpFetch::Reply reply = HttpFetch::get(
        QUrl(url), 3000, int(qMax<qint64>(1, qMin<qint64>(listingWaitMs, left))),
        [&](const QByteArray& piece, qint64) {
            body += piece;
            return body.size() <= kMaxListingBytes;
        },
        &m_cancel);
    qInfo().noquote() << "qambug:" << "*** VersionDownloadDialog::getNodeInfos after" << call;
    if (reply.outcome == HttpFetch::Outcome::Cancelled)
        return;
    if (reply.outcome == HttpFetch::Outcome::TimedOut && cutByWalk) {
        stopWalk(QStringLiteral("it took longer than %1 ms").arg(walkLimitMs));
        return;
    }
    if (reply.outcome == HttpFetch::Outcome::TimedOut) {
        networkOk = false;
        qInfo() << "error";
        return;
    }
    if (reply.outcome != HttpFetch::Outcome::Finished)
        return;
    networkOk = true;
    const int nul = body.indexOf('\0');
    QString text = QString::fromUtf8(nul >= 0 ? body.left(nul) : body);
    text.remove(QStringLiteral("<hr>"));
    currentUrl = url;
    ++m_depth;
    analysisdata(text);
    --m_depth;
}

bool VersionDownloadDialog::analysisdata(const QString& text)
{
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(text.toLocal8Bit(), &message, &line, &column)) {
        qDebug().noquote() << QStringLiteral("Error: Parse error at line ") + QString::number(line) + QStringLiteral(", ")
                + QStringLiteral("column ") + QString::number(column) + QStringLiteral(": ") + message;
        return false;
    }
    parseTrxMembers(document.documentElement());
    return true;
}

void VersionDownloadDialog::parseTrxMembers(const QDomElement& element)
{
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.isElement() || child.toElement().tagName() != QLatin1String("body"))
            continue;
        QStringList entries;
        for (const QString& piece : child.toElement().text().split(QLatin1Char('/')))
            entries << piece.split(QStringLiteral("\r\n"));
        const int n = entries.size();
        stu_packageInfos found;
        for (int i = 0; i < n - 1; ++i) {
            const QString name = packageName(entries[i]);
            if (name.startsWith(QLatin1String("V17")) || name.startsWith(QLatin1String("v17"))) {
                if (!takeName())
                    break;
                found.names << name;
                found.urls << currentUrl + name;
            }
        }
        if (!found.names.isEmpty()) {
            packageSets << found;
            return;
        }
        for (int j = 1; j + 1 < n && walkGoesOn(); ++j) {
            if (!entries[j].startsWith(QLatin1Char(' ')))
                continue;
            const QString name = entries[j - 1];
            if (!name.contains(QLatin1Char('V'))) {
                if (!takeName())
                    return;
                dirNames << name;
                getNodeInfos(listingRoot() + name + QLatin1Char('/'));
            } else if (name == QLatin1String("V17")) {
                if (!takeName())
                    return;
                getNodeInfos(currentUrl + name + QLatin1Char('/'));
            }
        }
    }
}
