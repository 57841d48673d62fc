#include "filetree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace FileTree {

namespace {

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

bool copyFile(const QString& source, const QString& target, QString* error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot read %1: %2").arg(source, in.errorString()));
    // A file that grows meanwhile (the panel's own log does, all the time) is
    // copied as it was when its copy began, and checked against that size.
    const qint64 size = in.size();
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(error, QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
    constexpr qint64 kChunk = qint64(1) << 20;
    qint64 left = size;
    while (left > 0) {
        const QByteArray chunk = in.read(qMin(left, kChunk));
        if (chunk.isEmpty())
            break; // the file shrank
        if (out.write(chunk) != chunk.size())
            return fail(error, QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
        left -= chunk.size();
    }
    if (!out.flush())
        return fail(error, QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
    out.setPermissions(in.permissions());
    out.close();
    if (left > 0 || QFileInfo(target).size() != size)
        return fail(error, QStringLiteral("the copy %1 is incomplete").arg(target));
    return true;
}

// The path with "." and ".." resolved, and symbolic links where the path exists.
QString resolved(const QString& path)
{
    const QFileInfo f(path);
    const QString canonical = f.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // Not there yet: resolve the existing parent, keep the last name.
    const QString parent = QFileInfo(f.absolutePath()).canonicalFilePath();
    return parent.isEmpty() ? QDir::cleanPath(f.absoluteFilePath()) : parent + '/' + f.fileName();
}

} // namespace

bool copy(const QString& source, const QString& target, QString* error)
{
    const QFileInfo s(source);
    if (!s.exists())
        return fail(error, QStringLiteral("%1 does not exist").arg(source));
    if (QFileInfo::exists(target))
        return fail(error, QStringLiteral("%1 exists already").arg(target));
    if (!s.isDir())
        return copyFile(source, target, error);
    if (!QDir().mkpath(target))
        return fail(error, QStringLiteral("cannot create %1").arg(target));
    const QDir dir(source);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& e : entries) {
        // A link to a folder could loop; a link to nothing has nothing to copy.
        if (e.isSymLink() && (e.isDir() || !e.exists()))
            continue;
        const QString to = QDir(target).filePath(e.fileName());
        if (!(e.isDir() ? copy(e.filePath(), to, error) : copyFile(e.filePath(), to, error)))
            return false;
    }
    return true;
}

bool remove(const QString& path)
{
    const QFileInfo f(path);
    if (!f.exists() && !f.isSymLink())
        return true;
    if (f.isDir() && !f.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

bool isInside(const QString& path, const QString& root)
{
    const QString r = resolved(root);
    const QString p = resolved(path);
    return p.startsWith(r + '/') && p.size() > r.size() + 1;
}

} // namespace FileTree
