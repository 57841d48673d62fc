/*
 * Touch line edit that clamps numeric text to a range as it changes, except while a keypad entry
 * is open. The first event any Edit receives creates both shared pads. After that, focus and touch
 * release make the field the KeypadTarget and open the pad its flags ask for. Keys reach the field
 * through addValue and deleteValue, and finishEntry ends the entry and applies the range once.
 */
#include "edit.h"

#include "c_type_com.h"
#include "keypadtarget.h"
#include "numberinput.h"
#include "numcharinput.h"
#include "padplacement.h"
#include "panelstyle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

Edit::Edit(int flags, QWidget* parent, int style) : QLineEdit(parent), m_flags(flags)
{
    if (style == 1) {
        C_Type_COM look;
        look.setTxtQss(this, C_Type_COM::C_Color(2));
    }
    // Clamping runs on every text change, including text the program sets.
    connect(this, &QLineEdit::textChanged, this, &Edit::SlotRange);
}

Edit::~Edit()
{
    // A field can go with its screen while a pad still types into it.
    KeypadTarget::forget(this);
}

void Edit::setRange(int min, int max)
{
    m_min = min;
    m_max = max;
}

void Edit::SlotRange(QString text)
{
    if (!rangeActive())
        return;
    if (m_max < m_min)
        std::swap(m_min, m_max);
    // Digits being typed stay as typed until the entry ends.
    if (m_typing)
        return;
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok)
        return;
    // Example: with a range of 0 to 100, "150" becomes "100". That setText calls this slot again,
    // which then finds nothing to change. Text that is not a number is left alone.
    const QString clamped = QString::number(qBound(m_min, v, m_max));
    if (clamped != text)
        setText(clamped);
}

int Edit::value() const
{
    const int v = text().toInt(nullptr, 10);
    if (!rangeActive())
        return v;
    // The bounds are ordered here too, because they may not have been swapped yet.
    return qBound(qMin(m_min, m_max), v, qMax(m_min, m_max));
}

QString Edit::entryRange() const
{
    if (!rangeActive())
        return QString();
    return QString("%1 - %2").arg(qMin(m_min, m_max)).arg(qMax(m_min, m_max));
}

void Edit::finishEntry()
{
    // A second call, or a call with no entry open, does nothing.
    if (!m_typing)
        return;
    m_typing = false;
    applyEntry();
}

void Edit::applyEntry()
{
    SlotRange(text());
}

double Edit::valueToDouble() const
{
    return text().toDouble();
}

void Edit::setValue(int v)
{
    setText(QString::number(v));
}

void Edit::setValue(double v)
{
    setText(QString::number(v, 'g', 6));
}

void Edit::init()
{
    setText(QString());
}

void Edit::addValue(QString key, bool replace)
{
    if (key.isEmpty())
        return;
    const QChar c = QChar::fromLatin1(key.at(0).toLatin1());
    setText(replace ? QString(c) : text() + c);
    setCursorPosition(text().size());
}

void Edit::deleteValue(bool& emptied)
{
    QString t = text();
    t.chop(1);
    setText(t);
    // emptied is only ever set, never cleared, so the caller starts it at false.
    if (t.isEmpty())
        emptied = true;
    setCursorPosition(t.size());
}

void Edit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Period) {
        emit sig_Dot();
    } else if (e->key() == Qt::Key_Return) {
        // Return closes whichever pad is open, checking the character keyboard first. With no pad
        // open, it sends a touch release so that event() opens the pad.
        if (gpNumCharPad && gpNumCharPad->isVisible()) {
            gpNumCharPad->HideUpdate();
        } else if (gpNumPad && gpNumPad->isVisible()) {
            gpNumPad->HideUpdate();
        } else {
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(this, &release);
        }
    }
    QLineEdit::keyPressEvent(e);
}

bool Edit::event(QEvent* e)
{
    // No keypad handling runs until both pads exist. The first Edit to receive any event creates
    // them, but not while the application is shutting down.
    if (!gpNumPad || !gpNumCharPad) {
        if (!QCoreApplication::closingDown()) {
            if (!gpNumPad)
                gpNumPad = new NumberInput(nullptr);
            if (!gpNumCharPad)
                gpNumCharPad = new NumCharInput(nullptr);
        }
        return QLineEdit::event(e);
    }
    switch (e->type()) {
    case QEvent::FocusIn:
        if (echoMode() == QLineEdit::Password) {
            // A password never stays in a focused field: it is typed on the
            // keypad only, while the field stays the target.
            setText(QString());
            clearFocus();
            setPlaceholderText(PanelStyle::message(Msg::Password));
        }
        KeypadTarget::set(this);
        break;
    case QEvent::FocusOut:
        // Leaving the field clears the target and hides both pads.
        KeypadTarget::set(nullptr);
        gpNumPad->hide();
        gpNumCharPad->hide();
        break;
    case QEvent::MouseButtonRelease:
        // The touched field is the one the keys go to, also when it kept the
        // focus while another field (a slider's value box) became the target.
        if (KeypadTarget::get() && !isReadOnly()) {
            // Nothing happens while no field holds the target.
            KeypadTarget::set(this);
            openPad();
        }
        break;
    default:
        break;
    }
    return QLineEdit::event(e);
}

void Edit::setPadKeepsClear(const QList<QWidget*>& controls)
{
    m_keptClear.clear();
    // Entries are held as QPointers, so a deleted control drops out of padKeepsClear.
    for (QWidget* c : controls)
        m_keptClear << c;
}

QList<QWidget*> Edit::padKeepsClear() const
{
    QList<QWidget*> out;
    for (const QPointer<QWidget>& c : m_keptClear)
        if (c)
            out << c;
    return out;
}

void Edit::openPad()
{
    // A read-only field is shown, not typed into.
    if (isReadOnly() || !gpNumPad || !gpNumCharPad)
        return;
    QWidget* pad = nullptr;
    if (m_flags & Keyboard) {
        pad = gpNumCharPad;
    } else {
        // Flags 5 and 9 lack the 0x2 bit, so they get the numeric pad, cleared and showing
        // entryRange. Flag 6 gets the keyboard.
        gpNumPad->eraseAll();
        gpNumPad->setRangeText(entryRange());
        pad = gpNumPad;
    }
    // The entry begins before placement. If placement fails, the pad stays hidden.
    beginEntry();
    if (!PadPlacement::place(this, m_flags, pad))
        return;
    pad->show();
    pad->raise();
}
