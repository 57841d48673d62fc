#include "safesave.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeSave {

namespace {

const char* const kMark = ".saving-";

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool writeAll(int fd, const char* p, qint64 n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, size_t(n));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (w == 0) {
            errno = EIO;
            return false;
        }
        p += w;
        n -= w;
    }
    return true;
}

// Opens a new, unused file beside the target; the process's umask applies to
// the default mode as for any new file.
int createBeside(const QByteArray& target, QByteArray* name)
{
    static std::atomic<unsigned> counter{0};
    const int slash = target.lastIndexOf('/');
    const QByteArray dir = slash >= 0 ? target.left(slash + 1) : QByteArray();
    const QByteArray file = slash >= 0 ? target.mid(slash + 1) : target;
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = dir + '.' + file + kMark + QByteArray::number(qint64(::getpid())) + '-'
            + QByteArray::number(counter.fetch_add(1));
        const int fd = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Temporary files of this target that a killed earlier run left behind.
void removeLeftovers(const QString& path)
{
    const QFileInfo target(path);
    const QString own = QStringLiteral(".%1%2%3-").arg(target.fileName(), QLatin1String(kMark)).arg(::getpid());
    const QDir dir = target.dir();
    const QStringList found = dir.entryList({QLatin1Char('.') + target.fileName() + QLatin1String(kMark) + '*'},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : found)
        if (!name.startsWith(own))
            QFile::remove(dir.filePath(name));
}

void syncFolder(const QByteArray& target)
{
    const int slash = target.lastIndexOf('/');
    const QByteArray dir = slash > 0 ? target.left(slash) : slash == 0 ? QByteArray("/") : QByteArray(".");
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // The new name is in place already; a folder that cannot be synced only
    // leaves its durability to the file system's own schedule.
    ::fsync(fd);
    ::close(fd);
}

// The file at the end of a chain of links (a -> b -> file: file), which need
// not exist yet; `given` itself when it is no link. Empty for a chain that
// loops or runs longer than the system itself follows.
QString linkedFile(const QString& given)
{
    constexpr int kMaxLinks = 40;
    QString path = given;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        const QFileInfo info(path);
        if (!info.isSymLink())
            return path;
        // One step at a time, each relative target taken from its link's folder.
        path = info.symLinkTarget();
    }
    return QString();
}

} // namespace

bool write(const QString& given, const QByteArray& bytes, QString* error, int mode)
{
    // Links stay links: the file at the end of the chain is replaced.
    const QString path = linkedFile(given);
    const QByteArray target = QFile::encodeName(path);
    QByteArray temp;
    int fd = -1;
    auto fail = [&](const QString& why) {
        const int saved = errno;
        if (fd >= 0)
            ::close(fd);
        if (!temp.isEmpty())
            ::unlink(temp.constData());
        if (error)
            *error = why.isEmpty() ? systemError(saved) : why;
        return false;
    };
    if (path.isEmpty() && !given.isEmpty()) {
        errno = ELOOP;
        return fail(QString());
    }
    if (target.isEmpty() || target.endsWith('/'))
        return fail(QStringLiteral("no file name"));
    removeLeftovers(path);
    fd = createBeside(target, &temp);
    if (fd < 0) {
        temp.clear();
        return fail(QString());
    }
    struct stat old {};
    if (mode < 0 && ::stat(target.constData(), &old) == 0)
        mode = int(old.st_mode & 07777);
    if (mode >= 0 && ::fchmod(fd, mode_t(mode)) != 0)
        return fail(QString());
    if (!writeAll(fd, bytes.constData(), bytes.size()))
        return fail(QString());
    // Every byte went out; the file must say so too before it may replace
    // anything.
    struct stat written {};
    if (::fstat(fd, &written) != 0)
        return fail(QString());
    if (qint64(written.st_size) != qint64(bytes.size()))
        return fail(QStringLiteral("%1 of %2 bytes written").arg(qint64(written.st_size)).arg(bytes.size()));
    if (::fsync(fd) != 0)
        return fail(QString());
    const int closing = fd;
    fd = -1;
    if (::close(closing) != 0)
        return fail(QString());
    if (::rename(temp.constData(), target.constData()) != 0)
        return fail(QString());
    syncFolder(target);
    return true;
}

bool copy(const QString& from, const QString& to, QString* error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError || bytes.size() != in.size()) {
        if (error)
            *error = QStringLiteral("%1 cannot be read whole").arg(from);
        return false;
    }
    return write(to, bytes, error);
}

bool writeImage(const QString& path, const QImage& image, const char* format, QString* error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format)) {
        if (error)
            *error = QStringLiteral("the picture cannot be encoded as %1").arg(QLatin1String(format));
        return false;
    }
    buffer.close();
    return write(path, bytes, error);
}

} // namespace SafeSave
