// The skin pictures of "./images/" that the screens stretch over their
// surfaces: backgrounds, title bar, separator, value box, slider, buttons and
// the IO lamps. Drawn for a 1920x1080 panel.
#include "generator.h"
#include "paint.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

using namespace Paint;

namespace {

// Dialog and window background: a calm vertical gradient with a faint
// vignette; it is stretched over surfaces from 64x64 to the full screen.
QImage background()
{
    QImage img(1920, 1080, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 1080);
    g.setColorAt(0, kPanelTop);
    g.setColorAt(1, kPanelBottom);
    p.fillRect(img.rect(), g);
    QRadialGradient v(960, 400, 1300);
    v.setColorAt(0, QColor(255, 255, 255, 14));
    v.setColorAt(0.6, QColor(255, 255, 255, 0));
    v.setColorAt(1, QColor(0, 0, 0, 70));
    p.fillRect(img.rect(), v);
    return img;
}

// Title bar: dark steel with a thin cyan rule along its foot.
QImage title()
{
    QImage img = canvas(1920, 60);
    QPainter p;
    begin(p, img);
    QLinearGradient g(0, 0, 0, 60);
    g.setColorAt(0, QColor(0x3a, 0x4d, 0x62));
    g.setColorAt(0.5, QColor(0x27, 0x36, 0x47));
    g.setColorAt(1, QColor(0x1a, 0x25, 0x31));
    p.fillRect(img.rect(), g);
    p.fillRect(QRect(0, 0, 1920, 1), QColor(255, 255, 255, 50));
    QLinearGradient rule(0, 0, 1920, 0);
    rule.setColorAt(0, QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 40));
    rule.setColorAt(0.5, kAccent);
    rule.setColorAt(1, QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 40));
    p.fillRect(QRect(0, 56, 1920, 4), rule);
    return img;
}

// Separator: bright in the middle, fading out at both ends; also drawn
// turned by 90 degrees as a column rule.
QImage line()
{
    QImage img = canvas(1000, 6);
    QPainter p;
    begin(p, img);
    QLinearGradient g(0, 0, 1000, 0);
    g.setColorAt(0, QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 0));
    g.setColorAt(0.15, kAccent);
    g.setColorAt(0.85, kAccent);
    g.setColorAt(1, QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 0));
    p.fillRect(QRect(0, 2, 1000, 2), g);
    QColor glow = kAccent;
    glow.setAlpha(70);
    QLinearGradient h(0, 0, 1000, 0);
    h.setColorAt(0, Qt::transparent);
    h.setColorAt(0.5, glow);
    h.setColorAt(1, Qt::transparent);
    p.fillRect(QRect(0, 0, 1000, 2), h);
    p.fillRect(QRect(0, 4, 1000, 2), h);
    return img;
}

// A sunken field: the value box behind a green number, and the slider groove
// under its fill.
QImage field(int w, int h, qreal radius)
{
    QImage img = canvas(w, h);
    QPainter p;
    begin(p, img);
    inset(p, QRectF(1, 1, w - 2, h - 2), radius);
    return img;
}

// Slider fill and thumb.
QImage sliderFill()
{
    QImage img = canvas(800, 32);
    QPainter p;
    begin(p, img);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, 800, 32), 6, 6);
    QLinearGradient g(0, 0, 0, 32);
    g.setColorAt(0, kGood.lighter(135));
    g.setColorAt(0.5, kGood);
    g.setColorAt(1, kGood.darker(150));
    p.fillPath(path, g);
    return img;
}

QImage sliderThumb()
{
    QImage img = canvas(20, 60);
    QPainter p;
    begin(p, img);
    bevel(p, QRectF(1, 1, 18, 58), 4, QColor(0xe9, 0xee, 0xf3), QColor(0x8d, 0x9a, 0xa8), QColor(0x4d, 0x5a, 0x68));
    p.setPen(QPen(QColor(0x45, 0x52, 0x60), 1.5));
    for (int y : {24, 30, 36})
        p.drawLine(QPointF(6, y), QPointF(14, y));
    return img;
}

// Text button faces: released steel blue, pressed amber.
QImage button(bool pressed)
{
    QImage img = canvas(300, 90);
    QPainter p;
    begin(p, img);
    if (pressed)
        bevel(p, QRectF(2, 2, 296, 86), 12, kAmberTop, kAmberBottom, QColor(0xff, 0xd0, 0x60));
    else
        bevel(p, QRectF(2, 2, 296, 86), 12, kSteelTop, kSteelBottom, kSteelEdge);
    return img;
}

// IO lamps: dark glass when the signal is off, green glow when it is on. The
// lamp strip writes the signal's name across the foot of the square, so the
// lamp keeps to its upper part.
QImage lamp(bool on)
{
    QImage img = canvas(80, 80);
    QPainter p;
    begin(p, img);
    // Bezel.
    QLinearGradient rim(0, 1, 0, 59);
    rim.setColorAt(0, QColor(0xb8, 0xc2, 0xcc));
    rim.setColorAt(1, QColor(0x3c, 0x46, 0x50));
    p.setPen(Qt::NoPen);
    p.setBrush(rim);
    p.drawEllipse(QRectF(11, 1, 58, 58));
    // Glass.
    QRadialGradient glass(QPointF(35, 25), 32);
    if (on) {
        glass.setColorAt(0, QColor(0xc8, 0xff, 0xd8));
        glass.setColorAt(0.35, kGood);
        glass.setColorAt(1, kGood.darker(220));
    } else {
        glass.setColorAt(0, QColor(0x5a, 0x64, 0x6e));
        glass.setColorAt(0.5, QColor(0x2b, 0x33, 0x3b));
        glass.setColorAt(1, QColor(0x14, 0x19, 0x1e));
    }
    p.setBrush(glass);
    p.drawEllipse(QRectF(16, 6, 48, 48));
    // Reflection.
    QLinearGradient refl(0, 8, 0, 30);
    refl.setColorAt(0, QColor(255, 255, 255, on ? 150 : 90));
    refl.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(refl);
    p.drawEllipse(QRectF(26, 8, 28, 16));
    return img;
}

// The wordmark: a shield over a mould half, and the name.
QImage logo(bool opaque)
{
    QImage img = opaque ? QImage(240, 110, QImage::Format_RGB32) : canvas(240, 110);
    QPainter p;
    begin(p, img);
    if (opaque) {
        QLinearGradient g(0, 0, 0, 110);
        g.setColorAt(0, kPanelTop);
        g.setColorAt(1, kPanelBottom);
        p.fillRect(img.rect(), g);
    }
    QPainterPath shield;
    shield.moveTo(45, 14);
    shield.lineTo(76, 24);
    shield.cubicTo(76, 62, 62, 84, 45, 96);
    shield.cubicTo(28, 84, 14, 62, 14, 24);
    shield.closeSubpath();
    QLinearGradient sg(0, 14, 0, 96);
    sg.setColorAt(0, kSteelTop.lighter(120));
    sg.setColorAt(1, kSteelBottom);
    p.fillPath(shield, sg);
    p.setPen(QPen(kAccent, 3));
    p.drawPath(shield);
    // Cavity outline and a check mark inside the shield.
    p.setPen(QPen(QColor(255, 255, 255, 170), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(30, 36, 30, 24), 4, 4);
    p.setPen(QPen(kGood, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(33, 66), QPointF(42, 76), QPointF(59, 52)}));

    p.setPen(kText);
    p.setFont(font(30, true));
    p.drawText(QRectF(88, 18, 150, 40), Qt::AlignLeft | Qt::AlignVCenter, "MOULD");
    p.setPen(kAccent);
    p.drawText(QRectF(88, 52, 150, 40), Qt::AlignLeft | Qt::AlignVCenter, "GUARD");
    return img;
}

bool makeSkin(const QDir& folder)
{
    bool ok = true;
    ok &= save(background(), folder, "images/background.png");
    ok &= save(title(), folder, "images/title.png");
    ok &= save(line(), folder, "images/line.png");
    ok &= save(field(160, 60, 6), folder, "images/edit.png");
    ok &= save(field(800, 48, 10), folder, "images/sliderd.png");
    ok &= save(sliderFill(), folder, "images/slideru.png");
    ok &= save(sliderThumb(), folder, "images/slidert.png");
    ok &= save(button(false), folder, "images/buttonu.png");
    ok &= save(button(true), folder, "images/buttond.png");
    ok &= save(lamp(false), folder, "images/OUT1.png");
    ok &= save(lamp(true), folder, "images/OUT0.png");
    ok &= save(logo(true), folder, "images/logo.bmp");
    ok &= save(logo(false), folder, "images/logo2.png");
    return ok;
}

} // namespace

MP_WORKDIR_GENERATOR(images_skin, makeSkin);
