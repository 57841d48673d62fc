/*
 * Numeric edit whose typed number lives in m_typed. Each key step writes that number to the holder
 * through the held* calls and then shows it. An entry starts from the held value. Ending the entry
 * shows the held value instead of clamping the text.
 */
#include "digitedit.h"

#include "panelstyle.h"
#include "valuetext.h"

#include <QHBoxLayout>
#include <QLabel>

DigitEdit::DigitEdit(int flags, const QString& unit, QWidget* holder) : Edit(flags, holder, 1)
{
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignCenter);
    if (unit.isEmpty())
        return;
    m_unit = new QLabel(unit, this);
    // Each character counts as 27 px, plus 10, so "mm" gives 64 px. The same width is kept as a
    // right text margin so the number never runs under the label.
    m_unit->setFixedSize(unit.size() * 27 + 10, 50);
    m_unit->setFont(PanelStyle::font(27));
    m_unit->setAlignment(Qt::AlignCenter);
    QMargins m = textMargins();
    m.setRight(m_unit->width());
    setTextMargins(m);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(m_unit);
    connect(this, &QLineEdit::textChanged, this, &DigitEdit::ChangeLabelP);
}

void DigitEdit::ChangeLabelP(QString text)
{
    if (m_unit)
        m_unit->move((width() - m_unit->width() + int(13.5 * text.size())) / 2, 1);
}

QString DigitEdit::entryRange() const
{
    int low = 0, high = 0;
    heldBounds(low, high);
    const QString lowText = heldText(low), highText = heldText(high);
    return lowText.isNull() || highText.isNull() ? QString() : QString("%1 - %2").arg(lowText, highText);
}

void DigitEdit::beginEntry()
{
    Edit::beginEntry();
    m_typed = heldValue();
}

void DigitEdit::applyEntry()
{
    showHeld();
}

void DigitEdit::showTyped()
{
    const QString text = heldText(m_typed);
    if (isTyping() && !text.isNull())
        setText(text);
}

void DigitEdit::addValue(QString key, bool replace)
{
    // A key pressed with no entry open builds on the held value, not on an older typed number.
    if (!isTyping())
        m_typed = heldValue();
    const int digit = key.toInt();
    m_typed = replace ? digit : appendDigit(m_typed, digit);
    setHeldValue(m_typed);
    showTyped();
}

void DigitEdit::deleteValue(bool&)
{
    if (!isTyping())
        m_typed = heldValue();
    // Integer division drops the last digit, so 123 becomes 12. emptied is left as it was.
    m_typed /= 10;
    setHeldValue(m_typed);
    showTyped();
}

void DigitEdit::focusOutEvent(QFocusEvent* e)
{
    emit focusOut();
    Edit::focusOutEvent(e);
}
