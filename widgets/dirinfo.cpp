/*
 * Builds directory listings with QDir. One is a flat list of subdirectory names. The other is a
 * recursive walk that gathers each directory's entries, sorted by name, into a JSON object keyed
 * by the path from the root.
 */
#include "dirinfo.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

QString getProDirInfo(const QString& path)
{
    QString result;
    const QStringList dirs = QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& d : dirs)
        result += d + ';';
    return result;
}

static void listRecursively(const QDir& root, const QString& name, QJsonObject& out)
{
    const QDir dir(root.filePath(name));
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    // A name with ':' would not survive the "<dir>:<entries>" form the
    // receivers read; such a directory is left out, as it always was.
    if (!name.contains(':') && !std::any_of(entries.begin(), entries.end(), [](const QString& e) { return e.contains(':'); }))
        out.insert(name, entries.isEmpty() ? QString() : "\n" + entries.join('\n'));
    const QStringList subdirs = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Subdirectories are walked even when their parent was left out, giving keys such as ./a/b.
    for (const QString& s : subdirs)
        listRecursively(root, name + '/' + s, out);
}

QString getStrDirInfo(const QString& path)
{
    const QDir root(path);
    if (!root.exists())
        return QString();
    QJsonObject out;
    listRecursively(root, QStringLiteral("."), out);
    if (out.isEmpty())
        return QString();
    return QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Indented));
}
