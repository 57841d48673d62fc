#include "hostfile.h"

#include "process.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

namespace HostFile {

bool replace(const QString& platformAbsolutePath, const QByteArray& bytes, int mode, QString* error)
{
    const QString target = PanelProcess::platformPath(platformAbsolutePath);
    if (!PanelProcess::mayChangeFile(target, QStringLiteral("write ") + target))
        return true;
    auto fail = [&](const QString& why) {
        qWarning().noquote() << "cannot write" << target << ":" << why;
        if (error)
            *error = why;
        return false;
    };
    if (!QDir().mkpath(QFileInfo(target).path()))
        return fail(QStringLiteral("cannot make its folder"));
    QSaveFile f(target);
    if (!f.open(QIODevice::WriteOnly))
        return fail(f.errorString());
    // The mode is set on the temporary file before a byte is written, so a
    // password is never readable by others, not even for a moment.
    if (::fchmod(f.handle(), mode_t(mode)) != 0)
        return fail(QStringLiteral("cannot set its mode"));
    if (f.write(bytes) != bytes.size() || !f.flush() || ::fsync(f.handle()) != 0) {
        f.cancelWriting();
        f.commit();
        return fail(f.errorString());
    }
    if (!f.commit())
        return fail(f.errorString());
    return true;
}

bool remove(const QString& platformAbsolutePath)
{
    const QString target = PanelProcess::platformPath(platformAbsolutePath);
    if (!PanelProcess::mayChangeFile(target, QStringLiteral("rm -f ") + target))
        return true;
    return !QFileInfo::exists(target) || QFile::remove(target);
}

} // namespace HostFile
