#pragma once
// Pictures of screens for the operator's eye, written only when the
// environment names a folder for them (MP_SHOTS_DIR); the tests' checks do
// not depend on them.
#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

namespace panel {

inline void saveShot(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("MP_SHOTS_DIR");
    if (dir.isEmpty() || image.isNull())
        return;
    QDir().mkpath(dir);
    image.save(QDir(dir).filePath(name + ".png"));
}

inline void saveShot(QWidget* w, const QString& name)
{
    saveShot(w->grab().toImage(), name);
}

} // namespace panel
