// The small pictures of "./images/": view buttons (pan, zoom, origin), check
// box indicators, date-editor arrows, busy and error marks and the network
// screen's icons.
#include "generator.h"
#include "paint.h"

#include <QPainterPath>
#include <QtMath>

using namespace Paint;

namespace {

QPen glyphPen(qreal width, const QColor& c = kText)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A 70x70 round view button holding a glyph drawn around the centre.
template <typename Glyph>
QImage viewButton(Glyph glyph)
{
    return roundButton(70, 3, kSteelTop, kSteelBottom, kSteelEdge, glyph);
}

// A solid arrow pointing up, turned by `degrees`.
QImage arrowButton(qreal degrees)
{
    return viewButton([degrees](QPainter& p) {
        p.rotate(degrees);
        QPainterPath a;
        a.moveTo(0, -17);
        a.lineTo(15, 0);
        a.lineTo(6, 0);
        a.lineTo(6, 15);
        a.lineTo(-6, 15);
        a.lineTo(-6, 0);
        a.lineTo(-15, 0);
        a.closeSubpath();
        p.setPen(QPen(QColor(0, 0, 0, 60), 2));
        p.setBrush(kText);
        p.drawPath(a);
    });
}

QImage zoomButton(bool enlarge)
{
    return viewButton([enlarge](QPainter& p) {
        p.setBrush(Qt::NoBrush);
        p.setPen(glyphPen(4));
        p.drawEllipse(QPointF(-4, -4), 12, 12);
        p.setPen(glyphPen(6));
        p.drawLine(QPointF(5, 5), QPointF(15, 15));
        p.setPen(glyphPen(3.5));
        p.drawLine(QPointF(-10, -4), QPointF(2, -4));
        if (enlarge)
            p.drawLine(QPointF(-4, -10), QPointF(-4, 2));
    });
}

QImage originButton()
{
    return viewButton([](QPainter& p) {
        p.setBrush(Qt::NoBrush);
        p.setPen(glyphPen(3.5));
        p.drawEllipse(QPointF(0, 0), 11, 11);
        for (int k = 0; k < 4; ++k) {
            p.drawLine(QPointF(0, -19), QPointF(0, -13));
            p.rotate(90);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawEllipse(QPointF(0, 0), 4, 4);
    });
}

// Check-box indicators (32x32): an empty box, a ticked box; "check.png" is the
// ticked face used by the other check-box style.
QImage checkBox(bool ticked)
{
    QImage img = canvas(32, 32);
    QPainter p;
    begin(p, img);
    if (ticked)
        bevel(p, QRectF(2, 2, 28, 28), 5, kGood.lighter(115), kGood.darker(140), kGood.lighter(150));
    else
        bevel(p, QRectF(2, 2, 28, 28), 5, QColor(0x1c, 0x26, 0x31), QColor(0x0c, 0x12, 0x18), QColor(0xb0, 0xbe, 0xcc));
    if (ticked) {
        p.setPen(glyphPen(4, Qt::white));
        p.drawPolyline(QPolygonF({QPointF(8, 16.5), QPointF(14, 22.5), QPointF(24, 10)}));
    }
    return img;
}

// Date and time editor buttons (60x60): a chevron in a round face.
QImage chevron(bool right)
{
    return roundButton(60, 4, kSteelTop, kSteelBottom, kSteelEdge, [right](QPainter& p) {
        if (!right)
            p.rotate(180);
        p.setPen(glyphPen(6));
        p.drawPolyline(QPolygonF({QPointF(-5, -12), QPointF(7, 0), QPointF(-5, 12)}));
    });
}

// Busy mark (64x64): twelve bars fading round the circle.
QImage wait()
{
    QImage img = canvas(64, 64);
    QPainter p;
    begin(p, img);
    p.translate(32, 32);
    for (int k = 0; k < 12; ++k) {
        QColor c = kAccent;
        c.setAlpha(40 + 215 * k / 11);
        p.setPen(QPen(c, 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -26), QPointF(0, -15));
        p.rotate(30);
    }
    return img;
}

// Error and close mark (60x60): white cross on a red disc.
QImage error()
{
    return roundButton(60, 3, kBad.lighter(115), kBad.darker(150), QColor(0xff, 0xb0, 0xb0), [](QPainter& p) {
        p.setPen(glyphPen(6, Qt::white));
        p.drawLine(QPointF(-10, -10), QPointF(10, 10));
        p.drawLine(QPointF(10, -10), QPointF(-10, 10));
    });
}

// Refresh (60x40): a circular arrow.
QImage rotate()
{
    QImage img = canvas(60, 40);
    QPainter p;
    begin(p, img);
    p.translate(30, 20);
    p.setPen(glyphPen(4, kAccent));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(-14, -14, 28, 28), 60 * 16, 290 * 16);
    // Arrow head at the arc's open end.
    const qreal a = qDegreesToRadians(60.0);
    const QPointF tip(14 * qCos(a), -14 * qSin(a));
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawPolygon(QPolygonF({tip + QPointF(-9, -5), tip + QPointF(5, -7), tip + QPointF(1, 7)}));
    return img;
}

// Edit (40x40): a pencil.
QImage modify()
{
    QImage img = canvas(40, 40);
    QPainter p;
    begin(p, img);
    p.translate(20, 20);
    p.rotate(45);
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.5));
    p.setBrush(QColor(0xf2, 0xc1, 0x2e));
    p.drawRect(QRectF(-4.5, -15, 9, 21));
    p.setBrush(QColor(0xe8, 0x8a, 0x8a));
    p.drawRect(QRectF(-4.5, -18, 9, 4));
    p.setBrush(QColor(0xf4, 0xe0, 0xbc));
    p.drawPolygon(QPolygonF({QPointF(-4.5, 6), QPointF(4.5, 6), QPointF(0, 16)}));
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.drawPolygon(QPolygonF({QPointF(-1.6, 12.5), QPointF(1.6, 12.5), QPointF(0, 16)}));
    return img;
}

// Wireless card (40x40): three arcs over a dot.
QImage wifi()
{
    QImage img = canvas(40, 40);
    QPainter p;
    begin(p, img);
    p.setBrush(Qt::NoBrush);
    for (int k = 1; k <= 3; ++k) {
        p.setPen(QPen(kAccent, 3.5, Qt::SolidLine, Qt::RoundCap));
        const qreal r = 7.5 * k;
        p.drawArc(QRectF(20 - r, 33 - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(20, 31), 3.5, 3.5);
    return img;
}

bool makeIcons(const QDir& folder)
{
    bool ok = true;
    ok &= save(originButton(), folder, "images/Origin.png");
    ok &= save(arrowButton(0), folder, "images/MoveUp.png");
    ok &= save(arrowButton(180), folder, "images/MoveDown.png");
    ok &= save(arrowButton(270), folder, "images/MoveLeft.png");
    ok &= save(arrowButton(90), folder, "images/MoveRight.png");
    ok &= save(zoomButton(true), folder, "images/EnlargeScale.png");
    ok &= save(zoomButton(false), folder, "images/ReductionScale.png");
    ok &= save(checkBox(true), folder, "images/check.png");
    ok &= save(checkBox(false), folder, "images/CheckBox1.png");
    ok &= save(checkBox(true), folder, "images/CheckBox2.png");
    ok &= save(chevron(true), folder, "images/right.png");
    ok &= save(chevron(false), folder, "images/left.png");
    ok &= save(wait(), folder, "images/wait.png");
    ok &= save(error(), folder, "images/error.png");
    ok &= save(rotate(), folder, "images/Rotate.png");
    ok &= save(modify(), folder, "images/modify.png");
    ok &= save(wifi(), folder, "images/wifi.png");
    return ok;
}

} // namespace

MP_WORKDIR_GENERATOR(images_icons, makeIcons);
