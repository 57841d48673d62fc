/*
 * Draws a line of outlined text from a cached ARGB picture and rebuilds that picture only when the
 * text, font, pen colour or sub-pixel position changes. Each repaint then copies the picture at
 * whole device pixels.
 */
#include "outlinedline.h"

#include "outlinedtext.h"

#include <QFontMetricsF>
#include <cmath>

void OutlinedLine::draw(QPainter& p, const QPointF& at, const QString& text)
{
    if (text.isEmpty())
        return;
    // A cached picture cannot follow scaling or rotation, so such painters draw the outlined text
    // directly.
    if (p.transform().type() > QTransform::TxTranslate) {
        OutlinedText::draw(p, at, text);
        return;
    }
    const QPointF origin = p.transform().map(at);
    const QPoint pixel(int(std::floor(origin.x())), int(std::floor(origin.y())));
    // For example, a mapped point of (10.25, 4.5) gives pixel (10, 4) and fraction (0.25, 0.5).
    // The fraction is baked into the picture, so the copy matches text drawn at the exact point.
    const QPointF fraction = origin - QPointF(pixel);
    const QColor colour = p.pen().color();
    if (picture.isNull() || text != shownText || p.font() != shownFont || colour != shownColour
        || fraction != shownFraction) {
        // The glyphs' box, one pixel more on each side for the rim and one
        // for the antialiasing.
        const QRect box = QFontMetricsF(p.font()).boundingRect(text).translated(fraction).toAlignedRect().adjusted(
            -2, -2, 2, 2);
        picture = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter line(&picture);
        line.setFont(p.font());
        line.setPen(p.pen());
        // Text is placed at the fraction relative to the box corner, so that after adding offset
        // it lands where the painter would have drawn it.
        OutlinedText::draw(line, fraction - QPointF(box.topLeft()), text);
        offset = box.topLeft();
        shownText = text;
        shownFont = p.font();
        shownColour = colour;
        shownFraction = fraction;
        ++drawn;
    }
    p.save();
    // The picture is already in device pixels, so it is copied without the translation.
    p.resetTransform();
    p.drawImage(pixel + offset, picture);
    p.restore();
}
