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

void DigitEdit::addValue(QString key, bool replace)
{
    const int digit = key.toInt();
    setHeldValue(replace ? digit : appendDigit(heldValue(), digit));
}

void DigitEdit::deleteValue(bool&)
{
    setHeldValue(heldValue() / 10);
}

void DigitEdit::focusOutEvent(QFocusEvent* e)
{
    emit focusOut();
    Edit::focusOutEvent(e);
}
