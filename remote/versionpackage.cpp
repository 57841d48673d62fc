// Downloading an update package and storing it where the start-up installer
// looks for it.
#include "versiondownloaddialog.h"

#include "httpfetch.h"
#include "process.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// 2 shifted left by 30 is 2147483648 bytes.
qint64 VersionDownloadDialog::maxPackageBytes = qint64(2) << 30;

namespace {

const char* const kProgramDir = "/root/bin-AOI";
const char* const kBackupDir = "/root";
// Downloads in progress, inside the program folder (so that the rename is on
// the same file system) but never taken into a backup or for a package.
const char* const kPartPrefix = ".download-";

// Flushes the directory entry itself, so that a rename just made survives a power loss; a folder
// that cannot be opened is skipped without a message.
void syncDirectory(const QString& dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString VersionDownloadDialog::programDir() const
{
    return PanelProcess::platformPath(QLatin1String(kProgramDir));
}

QString VersionDownloadDialog::backupDir() const
{
    return PanelProcess::platformPath(QLatin1String(kBackupDir));
}

QString VersionDownloadDialog::installerName(const QString& packageName)
{
    // Only names that start with V17 or v17 and use letters, digits and ._+- pass. The suffix then
    // picks the stored name, so V17.2.tar.gz becomes newupdate.tar.gz, while a plain .tar name,
    // which the listing accepts, gets none.
    static const QRegularExpression allowed(QStringLiteral("^[Vv]17[A-Za-z0-9._+-]*$"));
    if (!allowed.match(packageName).hasMatch())
        return QString();
    for (const char* suffix : {".tar.gz", ".tar.xz", ".rar"}) {
        if (packageName.endsWith(QLatin1String(suffix)))
            return QStringLiteral("newupdate") + QLatin1String(suffix);
    }
    return QString();
}

bool VersionDownloadDialog::downloadPackage(const QString& name)
{
    QString url;
    // The first set naming the package gives its URL, so a name found in several sets takes the
    // first set's URL.
    for (const stu_packageInfos& set : packageSets) {
        const int i = set.names.indexOf(name);
        if (i >= 0) {
            url = set.urls.value(i);
            break;
        }
    }
    const QString storedName = installerName(name);
    if (url.isEmpty() || storedName.isEmpty()) {
        qWarning().noquote() << "update package refused: the installer takes no package named" << name;
        return false;
    }
    const QString program = programDir();
    if (!QFileInfo(program).isDir()) {
        qInfo() << "path error";
        return false;
    }
    // QTemporaryFile replaces XXXXXX with a unique suffix. Until autoRemove is cleared, every
    // early return removes the partial file.
    QTemporaryFile part(program + QLatin1Char('/') + QLatin1String(kPartPrefix) + QStringLiteral("XXXXXX"));
    if (!part.open()) {
        qInfo() << "path error";
        return false;
    }
    bool writeFailed = false;
    QString refusal;
    const HttpFetch::Reply reply = HttpFetch::get(QUrl(url), 3000, 30000, [&](const QByteArray& piece, qint64 announced) {
        if (announced < 0) {
            refusal = QStringLiteral("the server announced no size");
            return false;
        }
        if (announced > maxPackageBytes) {
            refusal = QStringLiteral("the package is larger than %1 bytes").arg(maxPackageBytes);
            return false;
        }
        // Room is checked once, before the first byte is written, against the whole announced
        // size.
        if (part.pos() == 0 && QStorageInfo(program).bytesAvailable() < announced) {
            refusal = QStringLiteral("no room for %1 bytes").arg(announced);
            return false;
        }
        // Checks the running total: with 1000 bytes announced and 900 already written, a 200 byte
        // piece stops the transfer.
        if (part.pos() + piece.size() > announced) {
            refusal = QStringLiteral("more bytes than announced");
            return false;
        }
        if (part.write(piece) != piece.size()) {
            writeFailed = true;
            return false;
        }
        return true;
    });
    // A timeout is logged alone. Refusals and write failures stopped the transfer from inside the
    // callback and are reported with their reason.
    if (reply.outcome == HttpFetch::Outcome::TimedOut) {
        qInfo() << "error";
        return false;
    }
    if (!refusal.isEmpty() || writeFailed) {
        qWarning().noquote() << "update package" << name << "not stored:" << (writeFailed ? part.errorString() : refusal);
        return false;
    }
    if (reply.outcome != HttpFetch::Outcome::Finished)
        return false;
    // Complete means: every announced byte arrived and reached the disk.
    if (reply.announced < 0 || part.size() != reply.announced || !part.flush() || ::fsync(part.handle()) != 0) {
        qWarning().noquote() << "update package" << name << "not stored: received" << part.size() << "of"
                             << reply.announced << "bytes";
        return false;
    }
    // The new backup first: the older ones go only once it exists.
    if (backUpPackage())
        deleteBackupFile();
    // Old packages are removed before the rename, so the new file is never among them. The partial
    // file's name starts with a dot, so its first dot-section is empty and it is kept.
    deleteFile();
    const QString target = program + QLatin1Char('/') + storedName;
    // Within one file system, rename replaces any file of the target name in a single step.
    if (::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
        qInfo() << "path error";
        return false;
    }
    // Cleared only after the rename has succeeded; when the rename fails, the partial file is
    // still removed on return.
    part.setAutoRemove(false);
    syncDirectory(program);
    return true;
}

bool VersionDownloadDialog::backUpPackage()
{
    m_newBackup.clear();
    const QString program = programDir();
    const QString dir = backupDir();
    if (!QFileInfo(program).isDir())
        return false;
    // The time in the name holds colons, which is why tar gets --force-local: without it, tar
    // takes an archive name that contains a colon for a remote host.
    const QString name = QStringLiteral("bin-AOI-%1.tar.gz")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh:mm:ss")));
    const QString final = dir + QLatin1Char('/') + name;
    const QString partial = final + QStringLiteral(".part");
    // Archives the program folder by its base name from the backup folder, leaving out downloads
    // in progress. Tar writes the .part name, and only a successful run is renamed to the final
    // name.
    const PanelProcess::Result tar = PanelProcess::run(
        QStringLiteral("tar"),
        {QStringLiteral("--force-local"), QStringLiteral("-zcf"), partial, QStringLiteral("-C"), dir,
         QStringLiteral("--exclude=") + QLatin1String(kPartPrefix) + QLatin1Char('*'), QFileInfo(program).fileName()});
    if (tar.exitCode != 0 || !QFile::exists(partial)
        || ::rename(QFile::encodeName(partial).constData(), QFile::encodeName(final).constData()) != 0) {
        qWarning().noquote() << "backup of the program folder failed; older backups are kept:"
                             << QString::fromLocal8Bit(tar.errors).trimmed();
        QFile::remove(partial);
        return false;
    }
    syncDirectory(dir);
    m_newBackup = name;
    return true;
}

void VersionDownloadDialog::deleteBackupFile()
{
    const QDir dir(backupDir());
    if (!dir.exists())
        return;
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden)) {
        // Apart from the new backup, any file holding .tar.gz whose first two dash-separated parts
        // are bin and AOI is removed, leftover .part files included; bin-AOI.tar.gz splits into
        // two parts only and is kept.
        if (entry == m_newBackup || !entry.contains(QLatin1String(".tar.gz")))
            continue;
        const QStringList parts = entry.split(QLatin1Char('-'));
        if (parts.size() > 2 && parts[0] + QLatin1Char('-') + parts[1] == QLatin1String("bin-AOI"))
            QFile::remove(dir.filePath(entry));
    }
}

void VersionDownloadDialog::deleteFile()
{
    const QDir dir(programDir());
    if (!dir.exists())
        return;
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden)) {
        // Removes any file whose name up to the first dot is newupdate, whatever its suffix.
        if (entry.section(QLatin1Char('.'), 0, 0) == QLatin1String("newupdate"))
            QFile::remove(dir.filePath(entry));
    }
}
