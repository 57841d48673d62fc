/*
 * Paints and drives a horizontal slider laid out in fixed x bands: the caption from 0 to 120, the
 * value box from 135 to 214, the - 1 key at 220, the groove from 295 up to 75 px before the right
 * edge, and the + 1 key in the last 70 px. resizeEvent derives the groove, fill span and thumb
 * position from the width. paintEvent redraws them and records the thumb's x, which the mouse
 * handlers use to start and step drags. A zero-width Edit is the keypad's target, and its text
 * comes back through SetText.
 */
#include "slider.h"

#include "colorbutton.h"
#include "edit.h"
#include "main.h"
#include "panelstyle.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kGrooveX = 295;
constexpr int kValueBoxX = 135;
constexpr int kValueBoxRight = 214;
constexpr int kCaptionWidth = 120;
constexpr int kCaptionPixels = 30;
constexpr int kSmallestCaptionPixels = 10;

bool fitsIn(const QFontMetrics& m, const QRect& box, int flags, const QString& text)
{
    const QRect r = m.boundingRect(box, flags, text);
    return r.width() <= box.width() && r.height() <= box.height();
}
} // namespace

Slider::Slider(int min, int max, int pageStep, int value, QWidget* parent, const QString& caption)
    : QAbstractSlider(parent)
{
    setOrientation(Qt::Horizontal);
    setObjectName(caption);
    setRange(min, max);
    setPageStep(pageStep);
    setValue(value);

    m_add = new ColorButton("+ 1", this, 3);
    m_add->setFixedSize(70, 41);
    m_add->SetRepeat();
    connect(m_add, &QPushButton::clicked, this, &Slider::Add);
    m_sub = new ColorButton("- 1", this, 3);
    m_sub->setFixedSize(70, 41);
    m_sub->SetRepeat();
    connect(m_sub, &QPushButton::clicked, this, &Slider::Sub);

    m_edit = new Edit(9, this, 1);
    // With zero width the edit is never seen; mouseReleaseEvent reaches it with synthetic events.
    m_edit->setGeometry(0, 0, 0, 60);
    // The keypad shows the slider's range and keeps the typed value to it.
    m_edit->setRange(min, max);
    connect(m_edit, &QLineEdit::textChanged, this, &Slider::SetText);
}

void Slider::Reset(int min, int max, int pageStep, int value, const QString& caption)
{
    setObjectName(caption);
    // Minimum is set before maximum. QAbstractSlider keeps min <= max and clamps the value, so the
    // setValue after the range sees the new bounds.
    setMinimum(min);
    setMaximum(max);
    m_edit->setRange(min, max);
    setPageStep(pageStep);
    setValue(value);
    endDrag();
    update();
}

void Slider::Add()
{
    setValue(value() + 1);
}

void Slider::Sub()
{
    setValue(value() - 1);
}

void Slider::SetText(QString text)
{
    // Opening the keypad empties the value edit; the value must survive that
    // (and a cancel) until a digit is typed.
    bool ok = false;
    // Empty text, a minus sign or non-digits fail the parse and are ignored. A value past INT_MAX,
    // such as 3000000000, is cut to INT_MAX and then clamped to the maximum by setValue.
    const uint v = text.toUInt(&ok, 10);
    if (!ok)
        return;
    setValue(int(qMin<uint>(v, uint(INT_MAX))));
    update();
}

void Slider::fitCaption()
{
    const QString caption = objectName();
    if (caption == m_fittedCaption && height() == m_fittedHeight)
        return;
    m_fittedCaption = caption;
    m_fittedHeight = height();
    // The caption stands whole before the value box: 30 px on one line when
    // it fits, else the largest size at which it fits on one line or broken
    // at its blanks ("Min Area", "temperature compensation", long
    // translations).
    // A blank line of 2 px above and below, as the value box keeps 3 px.
    const QRect box(0, 2, kCaptionWidth, height() - 4);
    const int oneLine = Qt::AlignLeft | Qt::AlignVCenter;
    const int wrapped = oneLine | Qt::TextWordWrap;
    // At each size one line is tried before wrapping, so a caption that fits wrapped at 30 px
    // keeps 30 px rather than shrinking onto one line.
    for (int px = kCaptionPixels; px >= kSmallestCaptionPixels; --px) {
        const QFont f = PanelStyle::font(px);
        const QFontMetrics m(f);
        for (int flags : {oneLine, wrapped}) {
            if (fitsIn(m, box, flags, caption)) {
                m_captionFont = f;
                m_captionFlags = flags;
                return;
            }
        }
    }
    // When nothing fits even at 10 px, 10 px wrapped is used anyway.
    m_captionFont = PanelStyle::font(kSmallestCaptionPixels);
    m_captionFlags = wrapped;
}

int Slider::fillWidth() const
{
    const int range = maximum() - minimum();
    if (range <= 0)
        return 0;
    // The fill grows in proportion to the value: range 0 to 100, value 25 and span 190 give 47 px
    // after truncation. An empty or inverted range draws no fill.
    return int(float(value() - minimum()) / float(range) * float(m_fillSpan));
}

void Slider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int h = height();
    p.setPen(Qt::green);
    fitCaption();
    p.setFont(m_captionFont);
    p.drawText(QRect(0, 0, kCaptionWidth, h), m_captionFlags, objectName());
    p.setFont(PanelStyle::font(kCaptionPixels));

    const QRect valueBox(kValueBoxX, 3, 80, h - 6);
    PanelStyle::drawPicture(p, valueBox, gpPixmapEdit, QColor(20, 28, 36));
    if (!gpPixmapEdit || gpPixmapEdit->isNull()) {
        p.setPen(QColor(90, 110, 130));
        p.drawRect(valueBox.adjusted(0, 0, -1, -1));
        p.setPen(Qt::green);
    }
    p.drawText(QRect(kValueBoxX, 3, kValueBoxRight - kValueBoxX + 1, h - 6), Qt::AlignCenter, QString::number(value()));

    PanelStyle::drawPicture(p, QRect(kGrooveX, 3, m_grooveWidth, h - 6), gpPixmapSliderd, QColor(60, 66, 74));
    const int fill = fillWidth();
    PanelStyle::drawPicture(p, QRect(kGrooveX + m_fillStart, 11, fill, h - 22), gpPixmapSlideru, QColor(46, 160, 90));
    m_thumbX = kGrooveX + m_fillStart + fill;
    m_thumbH = h - 6;
    PanelStyle::drawPicture(p, QRect(m_thumbX, m_thumbY, m_thumbW, m_thumbH), gpPixmapSlidert, QColor(235, 235, 235));
}

void Slider::resizeEvent(QResizeEvent* e)
{
    const int w = width();
    const int h = height();
    // The groove runs from x 295 to 5 px short of the + 1 key. For example, width 670 gives a 300
    // px groove whose fill starts at 9 and spans 285.
    m_grooveWidth = w - 370;
    m_fillStart = int(0.03 * m_grooveWidth);
    m_fillSpan = int(0.95 * m_grooveWidth);
    // Where the thumb stands before the first paint.
    m_thumbX = kGrooveX + m_fillStart + fillWidth();
    const int y = (h - 28) / 2 - 6;
    m_add->move(w - 70, y);
    m_sub->move(220, y);
    QAbstractSlider::resizeEvent(e);
}

void Slider::endDrag()
{
    m_dragX = -1;
    m_dragY = -1;
}

void Slider::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->localPos().toPoint();
    // The hit zone is the 10 px thumb widened by 20 px on each side.
    if (pos.x() >= m_thumbX - 20 && pos.x() <= m_thumbX + 29) {
        m_dragX = pos.x();
        m_dragY = pos.y();
    } else {
        endDrag();
    }
}

void Slider::mouseMoveEvent(QMouseEvent* e)
{
    // A slider narrower than its fixed parts has no span to drag over.
    if (m_dragX <= 0 || m_fillSpan <= 0)
        return;
    const QPoint pos = e->localPos().toPoint();
    const int step = int(float(pos.x() - m_dragX) / float(m_fillSpan) * float(maximum() - minimum()));
    // A move too small for one unit returns without moving m_dragX, so slow moves add up. With
    // span 285 and range 100, 2 px gives 0, while 3 px from the start gives 1.
    if (step == 0)
        return;
    setValue(value() + step);
    m_dragX = pos.x();
    m_dragY = pos.y();
    update();
}

void Slider::mouseReleaseEvent(QMouseEvent* e)
{
    endDrag();
    const int x = e->localPos().toPoint().x();
    // Only a release within the value box's x band opens the keypad; y is not checked.
    if (x < kValueBoxX || x > kValueBoxRight)
        return;
    QFocusEvent focusIn(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(m_edit, &focusIn);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_edit, &release);
}
