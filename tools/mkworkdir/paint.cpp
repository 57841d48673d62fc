/*
 * Implements the shared drawing helpers: canvas gives a transparent premultiplied ARGB image,
 * begin opens a painter on it with antialiasing, and bevel, inset and roundFace each draw one kind
 * of face between save and restore, so the caller's pen, brush and transform come back unchanged.
 * save writes the finished image, making its parent folders first.
 */
#include "paint.h"

#include <QDebug>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

namespace Paint {

QFont font(int pixelSize, bool bold)
{
    QFont f("WenQuanYi Micro Hei");
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

void begin(QPainter& p, QImage& img)
{
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

bool save(const QImage& img, const QDir& folder, const QString& relativePath)
{
    const QString path = folder.filePath(relativePath);
    // If making the folders fails, the write below fails and reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // BMP has no alpha channel worth keeping: flatten it.
    const QImage out = path.endsWith(".bmp", Qt::CaseInsensitive) ? img.convertToFormat(QImage::Format_RGB888) : img;
    // With no format given, QImage picks it from the suffix, so ".png" and ".bmp" need no other
    // handling.
    if (!out.save(path)) {
        qWarning("mkworkdir: cannot write %s", qPrintable(path));
        return false;
    }
    return true;
}

void bevel(QPainter& p, const QRectF& r, qreal radius, const QColor& top, const QColor& bottom, const QColor& border)
{
    p.save();
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, g);
    // A soft highlight over the upper half gives the face some depth.
    QLinearGradient shine(r.topLeft(), QPointF(r.left(), r.center().y()));
    shine.setColorAt(0, QColor(255, 255, 255, 60));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    QPainterPath upper;
    // The highlight keeps 2 px inside the sides and top and covers the upper half, with a radius
    // one less so it nests; a 28x28 face at (2,2) gives a 24x12 highlight at (4,4).
    upper.addRoundedRect(r.adjusted(2, 2, -2, -r.height() / 2), radius - 1, radius - 1);
    p.fillPath(upper, shine);
    p.setPen(QPen(border, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}

void inset(QPainter& p, const QRectF& r, qreal radius)
{
    p.save();
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0x05, 0x08, 0x0c));
    g.setColorAt(1, QColor(0x15, 0x1e, 0x28));
    p.fillPath(path, g);
    p.setPen(QPen(kFieldEdge, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}

void roundFace(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom, const QColor& rim)
{
    p.save();
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setBrush(g);
    p.setPen(QPen(rim, 2));
    p.drawEllipse(r);
    // The glint is centred 30% down the face with a radius of half its width, and fills an ellipse
    // inset by 3 px and cut short by 35% of the height; a 64x64 face gives a 58-wide, about
    // 38.6-tall glint.
    QRadialGradient shine(QPointF(r.center().x(), r.top() + r.height() * 0.3), r.width() * 0.5);
    shine.setColorAt(0, QColor(255, 255, 255, 55));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawEllipse(r.adjusted(3, 3, -3, -r.height() * 0.35));
    p.restore();
}

} // namespace Paint
