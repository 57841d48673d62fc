/*
 * Paints the push button. In picture mode it draws its own picture. Otherwise it draws the shared
 * released or pressed button picture, or a gradient key when that picture is missing, with a white
 * caption. The caption starts at the style's size for the current language and shrinks until the
 * word-wrapped text fits the inset caption area.
 */
#include "colorbutton.h"

#include "main.h"
#include "panelstyle.h"
#include "textfit.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

ColorButton::ColorButton(const QString& text, QWidget* parent, int style)
    : QPushButton(text, parent), m_style(style)
{
}

ColorButton::ColorButton(QPixmap picture, QWidget* parent)
    : QPushButton(parent), m_style(3), m_pictureMode(true), m_picture(picture)
{
}

void ColorButton::SetRepeat()
{
    setAutoRepeat(true);
    setAutoRepeatDelay(300);
    setAutoRepeatInterval(50);
}

int ColorButton::textPixelSize(int style)
{
    // Language 0 takes the larger sizes, and any style other than 4 is treated as style 3.
    const bool chinese = gLan == 0;
    switch (style) {
    case 4:
        return chinese ? 33 : 30;
    case 3:
    default:
        return chinese ? 27 : 22;
    }
}

int ColorButton::fittedPixelSize(const QString& text, const QSize& size, int style)
{
    const QRect area = captionArea(size);
    int pixels = textPixelSize(style);
    while (pixels > kSmallestCaption && !TextFit::fits(text, PanelStyle::font(pixels), area, kCaptionFlags))
        --pixels;
    return pixels;
}

QRect ColorButton::captionArea(const QSize& size)
{
    // A 220 x 100 key gives a 212 x 96 area at (4, 2).
    return QRect(QPoint(0, 0), size).adjusted(4, 2, -4, -2);
}

void ColorButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    if (m_pictureMode) {
        // The picture is stretched over the whole button, and no caption is drawn.
        p.drawPixmap(r, m_picture);
        return;
    }
    const bool down = isDown();
    // Index 1 is the pressed picture and index 0 the released one.
    const QPixmap* pic = gpPixmapButton[down ? 1 : 0];
    if (pic && !pic->isNull()) {
        p.drawPixmap(r, *pic);
    } else {
        // No skin: a raised steel-blue key, darker while pressed.
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, down ? QColor(22, 64, 104) : QColor(70, 136, 196));
        g.setColorAt(1, down ? QColor(36, 88, 138) : QColor(30, 84, 134));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(160, 196, 230), 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    p.setPen(isEnabled() ? Qt::white : QColor(170, 170, 170));
    // A caption too long for the key wraps at words and is made smaller,
    // never cut.
    p.setFont(PanelStyle::font(fittedPixelSize(text(), r.size(), m_style)));
    p.drawText(captionArea(r.size()), kCaptionFlags, text());
}
