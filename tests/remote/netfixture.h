/*
 * Helpers for building test files and reading them back. writeFile creates the parent folders
 * first and stops the whole test run if the file cannot be opened. readFile returns an empty array
 * for a missing file. The two builders return byte text: a network-device listing, and a card file
 * whose objects keep the order they were given.
 */
#pragma once
// A panel root (MOULDPANEL_ROOT) with a fake "/proc/net/dev", the card files
// under its "/etc/netplan", and the working folder's "commands.log".
#include "process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

namespace NetFixture {

inline void writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    f.close();
    // Only the owner's execute bit is added; every other permission bit stays as it was.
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
    // A missing log reads as empty and gives an empty list; SkipEmptyParts keeps the trailing
    // newline from adding a blank entry.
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
    // The name is right-aligned in six columns and the received bytes in eight, so ("eth0", 1234)
    // starts its line "  eth0:     1234".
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
    // A comma goes before every object except the first, so an empty list gives
    // {"netcard_info":[]}.
    for (const QByteArray& o : objects)
        list += (list.isEmpty() ? "" : ",") + o;
    return "{\"netcard_info\":[" + list + "]}";
}

} // namespace NetFixture
