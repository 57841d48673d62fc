#pragma once
// Pictures of screens for the operator's eye, written only when the
// environment names a folder for them (MP_SHOTS_DIR); the tests' checks do
// not depend on them.
#include <QDir>
#include <QImage>
#include <QPainter>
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

// A box over the screen it stands on, as the operator sees the two.
inline void saveShot(QWidget* screen, QWidget* box, const QString& name)
{
    if (qEnvironmentVariableIsEmpty("MP_SHOTS_DIR"))
        return;
    QImage image = screen->grab().toImage();
    {
        QPainter p(&image);
        p.drawImage(box->mapToGlobal(QPoint(0, 0)) - screen->mapToGlobal(QPoint(0, 0)), box->grab().toImage());
    }
    saveShot(image, name);
}

} // namespace panel
