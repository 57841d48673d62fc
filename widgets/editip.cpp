/*
 * Lays out a title label and four Edits bounded to 0-255, separated by dot labels, in one row, and
 * reads or writes the address through those octets. A text change in any octet emits textchange
 * with the clamped address from getAddress. A dot entered in octets 0 to 2 clears and focuses the
 * next octet through the SlotPressDot slots. The title's pixel size is chosen once, in the
 * constructor, from its fixed box.
 */
#include "editip.h"

#include "edit.h"
#include "panelstyle.h"
#include "textfit.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

EditIP::EditIP(const QString& title, QWidget* parent) : QWidget(parent), m_titleColour(Qt::yellow)
{
    setFixedHeight(kTitleHeight);
    const QFont font = PanelStyle::font(kTitlePixels, QStringLiteral("wenquanyi"));
    setFont(font);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_title = new QLabel(title, this);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_title->setWordWrap(true);
    // Only the title gets the fitted size; the octets and the dots keep the widget's 30 px font.
    m_title->setFont(PanelStyle::font(titlePixelSize(title), QStringLiteral("wenquanyi")));
    m_title->setFixedSize(kTitleWidth, kTitleHeight);
    m_row->addWidget(m_title, 10);
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            m_dots[i - 1] = new QLabel(".", this);
            m_dots[i - 1]->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
            m_row->addWidget(m_dots[i - 1], 0);
        }
        m_octets[i] = new Edit(9, this, 1);
        m_octets[i]->setFixedSize(80, 50);
        m_octets[i]->setRange(0, 255);
        m_octets[i]->setFont(font);
        m_row->addWidget(m_octets[i], 5);
        // Each keystroke reports the whole address, clamped, not just the octet that changed.
        connect(m_octets[i], &QLineEdit::textChanged, this, [this] { emit textchange(getAddress()); });
    }
    // The fourth octet has no next field, so its dot signal is not connected.
    connect(m_octets[0], &Edit::sig_Dot, this, &EditIP::SlotPressDot_0);
    connect(m_octets[1], &Edit::sig_Dot, this, &EditIP::SlotPressDot_1);
    connect(m_octets[2], &Edit::sig_Dot, this, &EditIP::SlotPressDot_2);
    setTitleColor(m_titleColour);
}

int EditIP::titlePixelSize(const QString& title)
{
    // Measured in the label's own fixed box with the same wrap flags, so the chosen size is one
    // the label can show whole.
    return TextFit::pixelSize(title, QRect(0, 0, kTitleWidth, kTitleHeight), kTitleFlags, kTitlePixels,
                              kSmallestTitle);
}

QString EditIP::getAddress()
{
    QStringList parts;
    for (Edit* octet : m_octets) {
        QString t = octet->text();
        // Dots in an octet's text are dropped before it is read as a number.
        t.remove('.');
        bool ok = false;
        const uint v = t.toUInt(&ok, 10);
        // An octet still being typed may stand outside 0-255 for a moment.
        parts << (ok ? QString::number(qMin(v, 255u)) : QStringLiteral("0"));
    }
    m_address = parts.join('.');
    return m_address;
}

QString EditIP::enteredText() const
{
    QStringList parts;
    for (const Edit* octet : m_octets)
        parts << octet->text();
    return parts.join('.');
}

bool EditIP::isWellFormed() const
{
    for (const Edit* octet : m_octets) {
        const QString t = octet->text();
        if (t.isEmpty())
            continue;
        bool ok = false;
        const uint v = t.toUInt(&ok, 10);
        // Beyond what toUInt accepts, only digits pass, and at most three of them, so "0001" is
        // rejected although it reads as 1.
        if (!ok || v > 255 || t.size() > 3 || !std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
            return false;
    }
    return true;
}

void EditIP::setAddress(const QString& address)
{
    int current = 0;
    QString acc;
    // A dot moves to the next octet and restarts the text; after the third dot, further dots stay
    // on the last octet, so "1.2.3.4.5" leaves it holding "5".
    for (const QChar c : address) {
        if (c == '.') {
            acc.clear();
            if (current < 3)
                ++current;
        } else {
            acc += c;
            m_octets[current]->setText(acc);
        }
    }
}

void EditIP::moveToOctet(int i)
{
    // The next octet restarts at "0" before it takes the focus.
    m_octets[i]->setText(QStringLiteral("0"));
    m_octets[i]->setFocus(Qt::OtherFocusReason);
}

void EditIP::SlotPressDot_0()
{
    moveToOctet(1);
}

void EditIP::SlotPressDot_1()
{
    moveToOctet(2);
}

void EditIP::SlotPressDot_2()
{
    moveToOctet(3);
}

void EditIP::setTitleColor(const QColor& colour)
{
    m_titleColour = colour;
    PanelStyle::setTextColour(m_title, colour);
    // The dots share the title's colour.
    for (QLabel* dot : m_dots)
        PanelStyle::setTextColour(dot, colour);
}

void EditIP::setGeometry(int x, int y, int w, int h)
{
    m_row->setGeometry(QRect(x, y, w, h));
    QWidget::setGeometry(x, y, w, h);
}
