/*
 * Carries out the archive rotation. rotate picks a free archive name, moves the live file there,
 * and only then copies the template over the live path; ensureLiveCopy only fills in a missing
 * live file. moveFile is the one step that touches the day's data, so every failure of it returns
 * before the template copy.
 */
#include "databasearchive.h"

#include "safesave.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace DatabaseArchive {

namespace {

// A rename, or across file systems a copy that is only trusted once it is
// whole; the target is never an existing file.
bool moveFile(const QString& from, const QString& to)
{
    if (QFile::rename(from, to))
        return true;
    // The rename failed, for example across file systems: the copy is refused when the target
    // already exists, so an archive is never overwritten.
    if (QFileInfo::exists(to) || !QFile::copy(from, to))
        return false;
    // The original goes only once the copy's size matches; a short copy is deleted and the live
    // file is kept.
    if (QFileInfo(to).size() == QFileInfo(from).size() && QFile::remove(from))
        return true;
    QFile::remove(to);
    return false;
}

} // namespace

QString freeArchivePath(const QString& folder, const QString& day)
{
    QString path = QStringLiteral("%1/%2.db").arg(folder, day);
    // With day.db and day_2.db present, the loop yields day_3.db.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QStringLiteral("%1/%2_%3.db").arg(folder, day).arg(n);
    return path;
}

Outcome rotate(const QString& liveFile, const QString& templateFile, const QString& folder, const QString& day)
{
    Outcome out;
    out.archivePath = freeArchivePath(folder, day);
    if (!QFileInfo::exists(liveFile)) {
        // No live file means nothing to keep, so rotation goes straight to the template copy.
        out.archived = true;
    } else if (!QDir().mkpath(folder)) {
        qWarning().noquote() << liveFile << "of" << day << "could not be archived: no folder" << folder
                             << "; the day's data stay in" << liveFile;
        return out;
    } else if (moveFile(liveFile, out.archivePath)) {
        out.archived = true;
        qInfo().noquote() << liveFile << "of" << day << "archived as" << out.archivePath;
    } else {
        qWarning().noquote() << liveFile << "of" << day << "could not be archived as" << out.archivePath
                             << "; the day's data stay in" << liveFile;
        return out;
    }
    QString why;
    // A failed copy still leaves archived true, and the live path stays empty until ensureLiveCopy
    // or a later rotation fills it.
    out.freshInPlace = SafeSave::copy(templateFile, liveFile, &why);
    if (!out.freshInPlace)
        qWarning().noquote() << templateFile << "could not be copied to" << liveFile << ":" << why;
    return out;
}

bool ensureLiveCopy(const QString& liveFile, const QString& templateFile)
{
    if (QFileInfo::exists(liveFile))
        return true;
    QString why;
    if (SafeSave::copy(templateFile, liveFile, &why))
        return true;
    qWarning().noquote() << templateFile << "could not be copied to" << liveFile << ":" << why;
    return false;
}

} // namespace DatabaseArchive
