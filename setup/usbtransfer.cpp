/*
 * Moves files between the panel's working folder and a USB disk. exportData copies the working
 * folder into a new stamped folder on the disk, then deletes only those raw frames that the copy
 * holds. packageName and placePackage turn a chosen file into a package with a fixed name in the
 * working folder. installSystemFiles copies the autologin unit from the program folder into the
 * system configuration through PanelProcess, and copies the account file too once soundAccountFile
 * accepts it. Each failing step ends through fail, which records the reason only for a caller that
 * passed an error string.
 */
#include "usbtransfer.h"

#include "originalframes.h"

#include "filetree.h"
#include "process.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace UsbTransfer {

namespace {

// Lets every failure path be a single return: the text is stored only when the caller asked for a
// reason, and the result is always false.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

const char* const kProgramFolder = "/root/bin-AOI";

} // namespace

QString exportStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh.mm.ss"));
}

bool exportData(const QString& disk, const QString& stamp, int cameras, int stages, QString* copied, QString* error)
{
    // The raw frames handed to their writer are on the disk first: a frame
    // copied half written would then be deleted here as copied.
    OriginalFrames::finish();
    const QString work = QDir::currentPath();
    // Refuses a disk that is the working folder or lies inside it, comparing resolved paths as
    // well, since the copy of the working folder would then land inside what is being copied.
    if (FileTree::isInside(disk, work) || QFileInfo(disk).canonicalFilePath() == QFileInfo(work).canonicalFilePath())
        return fail(error, QStringLiteral("the disk %1 lies in the working folder").arg(disk));
    // Two exports within one second each get their own folder.
    QString name = stamp;
    // With stamp S the names tried are S, then S_2, S_3 and so on, until one does not exist on the
    // disk.
    for (int n = 2; QFileInfo::exists(QDir(disk).filePath(name)); ++n)
        name = QStringLiteral("%1_%2").arg(stamp).arg(n);
    const QString folder = QDir(disk).filePath(name);
    if (!QDir().mkpath(folder))
        return fail(error, QStringLiteral("cannot create %1").arg(folder));
    // The copy's path is reported before the copy starts, so on failure the caller still learns
    // which folder was meant and can check that it was removed.
    const QString target = QDir(folder).filePath(QStringLiteral("bin-AOI"));
    if (copied)
        *copied = target;
    if (!FileTree::copy(work, target, error)) {
        // Half a copy is of no use on the disk, and it may fill it.
        FileTree::remove(folder);
        return false;
    }
    // Only frames that reached the disk are deleted.
    for (int c = 1; c <= cameras; ++c) {
        for (int d = 1; d <= stages; ++d) {
            const QString raw = QStringLiteral("./originalimage/cammer%1%2").arg(c).arg(d);
            const QDir rawDir(raw);
            const QDir copyDir(QDir(target).filePath(raw));
            for (const QString& e : rawDir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
                if (QFileInfo::exists(copyDir.filePath(e)))
                    FileTree::remove(rawDir.filePath(e));
        }
    }
    return true;
}

QString packageName(const QString& chosenPath)
{
    // The last non-empty path part is the file name, so a trailing slash does not matter, and an
    // empty path gives no package.
    const QStringList parts = chosenPath.split('/', Qt::SkipEmptyParts);
    const QString file = parts.isEmpty() ? QString() : parts.last();
    // The kinds are matched with contains, not at the end, and in this order. "app.tar.gz.bak"
    // therefore gives "newupdate.tar.gz", and "App.TAR.GZ" gives nothing.
    for (const char* kind : {".tar.gz", ".tar.xz", ".rar"})
        if (file.contains(QLatin1String(kind), Qt::CaseSensitive))
            return QStringLiteral("newupdate") + QLatin1String(kind);
    return QString();
}

bool placePackage(const QString& chosenPath, const QString& package, QString* error)
{
    if (!QFileInfo(chosenPath).isFile())
        return fail(error, QStringLiteral("%1 is not a file").arg(chosenPath));
    // The copy goes to a hidden relative name such as ".newupdate.tar.gz.part" in the working
    // folder. A leftover from an earlier attempt is removed first.
    const QString part = QStringLiteral(".%1.part").arg(package);
    QFile::remove(part);
    if (!FileTree::copy(chosenPath, part, error)) {
        QFile::remove(part);
        return false;
    }
    // On POSIX, rename replaces an existing package in one step, so the package name shows either
    // the old file or the complete new one, never a partial copy.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(package).constData()) != 0) {
        QFile::remove(part);
        return fail(error, QStringLiteral("cannot put %1 in place").arg(package));
    }
    return true;
}

bool soundAccountFile(const QString& path)
{
    QFile f(path);
    // Unreadable files and files over 1 MiB are refused before reading. A NUL byte marks the data
    // as not text.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 1024 * 1024)
        return false;
    const QByteArray data = f.readAll();
    if (data.contains('\0'))
        return false;
    bool root = false;
    // Empty lines, including the one after a final newline, are skipped. Any other line must have
    // exactly seven fields, a name and a numeric third field, or the whole file fails.
    // "root:x:0:0:root:/root:/bin/sh" passes and sets root.
    for (const QByteArray& line : data.split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() != 7 || fields[0].isEmpty())
            return false;
        bool number = false;
        const int uid = fields[2].toInt(&number);
        if (!number)
            return false;
        if (fields[0] == "root" && uid == 0)
            root = true;
    }
    return root;
}

void installSystemFiles()
{
    // Nothing is installed unless both files exist. After that the unit is copied whatever the
    // account file's check says.
    const QDir program(PanelProcess::platformPath(kProgramFolder));
    const QString unit = program.filePath(kGettyUnit);
    const QString accounts = program.filePath(QStringLiteral("passwd"));
    if (!QFileInfo::exists(unit) || !QFileInfo::exists(accounts))
        return;
    PanelProcess::run("cp", {"-f", unit, PanelProcess::platformPath("/etc/systemd/system/getty.target.wants/")});
    if (!soundAccountFile(accounts)) {
        qWarning().noquote() << "update: the account file" << accounts << "is not sound; /etc/passwd is kept";
        return;
    }
    const QString target = PanelProcess::platformPath("/etc/passwd");
    // The account file is first copied beside the target under its own name and moved over
    // /etc/passwd only when that copy exited with 0, so a failed copy leaves the old file whole.
    const QString fresh = target + QStringLiteral(".mouldpanel-new");
    if (PanelProcess::run("cp", {"-f", accounts, fresh}).exitCode == 0)
        PanelProcess::run("mv", {"-f", fresh, target});
}

} // namespace UsbTransfer
