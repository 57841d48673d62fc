/*
 * Draws a fixed-size dialog with centred red text over the shared background and, depending on its
 * type, one or two buttons that accept or reject it. The size and the button layout switch between
 * two sets at a screen width of 1025.
 */
#include "v_selectbox.h"

#include "colorbutton.h"
#include "main.h"
#include "messagenames.h"

#include <QPainter>

namespace {

bool smallScreen()
{
    return gShowW < 1025;
}

QString message(Msg n)
{
    // The string table holds four entries per message, and gLan picks among them: message index 3
    // with gLan 1 reads entry 13.
    return gaLanStr[int(n) * 4 + gLan];
}

} // namespace

v_SelectBox::v_SelectBox(int x, int y, QWidget* parent, int type) : QDialog(parent), m_x(x), m_y(y), m_type(type)
{
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint);
    placeBox();
    const bool small = smallScreen();
    if (type == 2) {
        firstButton = new ColorButton(message(Msg::YES), this, 3);
        secondButton = new ColorButton(message(Msg::NO), this, 3);
        // The buttons sit in the lower half, below the text area that paintEvent keeps to the top
        // half for any type other than 0 (small: half 90, buttons at 105; large: half 185, buttons
        // at 220).
        firstButton->setGeometry(small ? QRect(30, 105, 140, 60) : QRect(100, 220, 220, 100));
        secondButton->setGeometry(small ? QRect(240, 105, 140, 60) : QRect(430, 220, 220, 100));
        connect(firstButton, &QPushButton::clicked, this, &QDialog::accept);
        connect(secondButton, &QPushButton::clicked, this, &QDialog::reject);
    } else if (type == 1) {
        firstButton = new ColorButton(message(Msg::Confirm), this, 3);
        firstButton->setGeometry(small ? QRect(140, 105, 140, 60) : QRect(265, 220, 220, 100));
        connect(firstButton, &QPushButton::clicked, this, &QDialog::accept);
    }
}

void v_SelectBox::placeBox()
{
    setGeometry(m_x, m_y, smallScreen() ? 420 : 750, smallScreen() ? 180 : 370);
}

void v_SelectBox::setText(const QString& text)
{
    m_text = text;
    update();
}

void v_SelectBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (gpPixmapBG)
        p.drawPixmap(rect(), *gpPixmapBG);
    QFont font(QStringLiteral("wqy-microhei"));
    font.setPixelSize(smallScreen() ? 20 : 40);
    p.setFont(font);
    p.setPen(Qt::red);
    const QRect textArea = m_type != 0 ? QRect(QPoint(0, 0), QPoint(width() - 1, height() / 2 - 1)) : rect();
    p.drawText(textArea, Qt::AlignCenter, m_text);
    p.setPen(QPen(Qt::white, 5));
    p.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)));
}

void v_SelectBox::showEvent(QShowEvent* event)
{
    // The geometry is set again on every show, so each appearance returns to (m_x, m_y) at the
    // current screen size.
    placeBox();
    QDialog::showEvent(event);
}

void v_SelectBox::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
}
