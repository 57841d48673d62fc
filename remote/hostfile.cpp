#include "hostfile.h"

#include "process.h"
#include "safesave.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    // The mode is set on the temporary file before a byte is written, so a
    // password is never readable by others, not even for a moment.
    QString why;
    if (!SafeSave::write(target, bytes, &why, mode))
        return fail(why);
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
