#pragma once
// A panel root (MOULDPANEL_ROOT) with a fake "/proc/net/dev", the card files
// under its "/etc/netplan", and the working folder's "commands.log".
#include "process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

namespace NetFixture {

inline void writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QStringList loggedCommands()
{
    return QString::fromUtf8(readFile(PanelProcess::commandLogPath())).split('\n', Qt::SkipEmptyParts);
}

// "/proc/net/dev" listing these interfaces (and lo) with their received bytes.
inline QByteArray procNetDev(const QList<QPair<QString, quint64>>& cards)
{
    QByteArray text = "Inter-|   Receive                                                |  Transmit\n"
                      " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop "
                      "fifo colls carrier compressed\n"
                      "    lo:    4242      10    0    0    0     0          0         0     4242      10    0    0    "
                      "0     0       0          0\n";
    for (const auto& c : cards)
        text += QString("%1: %2     100    0    0    0     0          0         0     5000      20    0    0    0     "
                        "0       0          0\n")
                    .arg(c.first, 6)
                    .arg(c.second, 8)
                    .toUtf8();
    return text;
}

inline QByteArray wiredCardObject(const QString& name, const QString& address)
{
    return QString(R"({"name":"%1","address":"%2","netmask":"255.255.255.0","gateway":"","dns":"",)"
                   R"("mac":"00:11:22:33:44:55","isdhcp":false,"describe":"LAN","status":"","iswifi":false,"ispriority":false})")
        .arg(name, address)
        .toUtf8();
}

inline QByteArray cardFile(const QList<QByteArray>& objects)
{
    QByteArray list;
    for (const QByteArray& o : objects)
        list += (list.isEmpty() ? "" : ",") + o;
    return "{\"netcard_info\":[" + list + "]}";
}

// A card file as the manager writes it (Qt's indented form), from each
// card's lines in key order, `"key": value`.
inline QByteArray indentedCardFile(const QList<QStringList>& cards)
{
    QByteArray text = "{\n    \"netcard_info\": [\n";
    for (int c = 0; c < cards.size(); ++c) {
        text += "        {\n";
        for (int k = 0; k < cards[c].size(); ++k)
            text += "            " + cards[c][k].toUtf8() + (k + 1 < cards[c].size() ? ",\n" : "\n");
        text += c + 1 < cards.size() ? "        },\n" : "        }\n";
    }
    return text + "    ]\n}\n";
}

// The lines of the wireless card "wlan0" on "hall 2" (DHCP, password
// "secret12", in use) as the manager writes them.
inline QStringList hallTwoCard(const QString& describe, const QString& mac)
{
    return {R"("address": "")",      QString(R"("describe": "%1")").arg(describe),
            R"("dns": "")",          R"("gateway": "")",
            R"("hotname": "hall 2")", R"("isdhcp": true)",
            R"("ispriority": false)", R"("iswifi": true)",
            QString(R"("mac": "%1")").arg(mac), R"("name": "wlan0")",
            R"("netmask": "")",      R"("passwd": "secret12")",
            R"("status": "")",       R"("use": true)"};
}

// The fake panel root, off the panel, and a folder of stand-in programs put
// first on PATH, for one test program.
struct FakePanel {
    QTemporaryDir root;
    QTemporaryDir shims;
    QByteArray oldPath;

    QString rootPath(const QString& p) const { return root.path() + p; }
    QString shimLog() const { return shims.filePath("shim.log"); }

    // In initTestCase: the stand-in `program` (a shell script that may note
    // its calls in "$SHIM_LOG") found before the host's.
    void enter(const QString& program, const QByteArray& script)
    {
        QVERIFY(root.isValid() && shims.isValid());
        freshRoot();
        writeFile(shims.filePath(program), script, true);
        oldPath = qgetenv("PATH");
        qputenv("PATH", shims.path().toLocal8Bit() + ":" + oldPath);
        qputenv("SHIM_LOG", shimLog().toLocal8Bit());
        QCOMPARE(QStandardPaths::findExecutable(program), shims.filePath(program));
    }
    // In init too (a test may have moved it): the root again, without its "/etc".
    void freshRoot()
    {
        qputenv("MOULDPANEL_ROOT", root.path().toLocal8Bit());
        qunsetenv("MOULDPANEL_ON_PANEL");
        QDir(rootPath("/etc")).removeRecursively();
    }
    void leave()
    {
        qputenv("PATH", oldPath);
        qunsetenv("MOULDPANEL_ROOT");
        qunsetenv("MOULDPANEL_ON_PANEL");
    }
};

} // namespace NetFixture
