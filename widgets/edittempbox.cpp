/*
 * Builds one row of a caption label, a lower-limit edit, a current-value label and an upper-limit
 * edit. The two limits and the current value are kept as integers beside their shown texts. Each
 * setter stores its number and rewrites the matching text through displayText. Leaving either
 * limit edit runs CheckRange, which clamps both limits into the fixed bounds and shows them again.
 */
#include "edittempbox.h"

#include "edittempparam.h"
#include "panelstyle.h"
#include "valuetext.h"

#include <QHBoxLayout>
#include <QLabel>

// A step of 0 is stored as 1 before any text is formatted with it.
EditTempBox::EditTempBox(int lowBound, int highBound, QWidget* parent, const QString& caption, QString unit, int type,
                         int step)
    : QWidget(parent), m_lowBound(lowBound), m_highBound(highBound), m_type(type), m_step(step != 0 ? step : 1)
{
    auto* row = new QHBoxLayout(this);
    row->setSpacing(10);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSizeConstraint(QLayout::SetFixedSize);
    const QFont font = PanelStyle::font(27);

    auto makeLabel = [&](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setFixedSize(135, 50);
        label->setFont(font);
        label->setAlignment(Qt::AlignCenter);
        PanelStyle::setTextColour(label, Qt::black);
        return label;
    };
    auto makeEdit = [&] {
        auto* edit = new EditTempParam(9, unit, this);
        edit->setFixedSize(150, 50);
        edit->setFrame(true);
        edit->setFont(font);
        // Focus leaving a limit edit is what clamps the limits.
        connect(edit, &EditTempParam::focusOut, this, &EditTempBox::CheckRange);
        return edit;
    };
    QLabel* captionLabel = makeLabel(caption);
    m_lowerEdit = makeEdit();
    m_valueLabel = makeLabel(QString());
    m_upperEdit = makeEdit();
    row->addWidget(captionLabel);
    row->addWidget(m_lowerEdit);
    row->addWidget(m_valueLabel);
    row->addWidget(m_upperEdit);
}

EditTempBox::EditTempBox(int lowBound, int highBound, int, int, QWidget* parent, const QString& caption, QString unit,
                         int type, int step)
    : EditTempBox(lowBound, highBound, parent, caption, unit, type, step)
{
}

QString EditTempBox::displayText(int v, const QString& current) const
{
    const QString text = boxValueText(v, m_type, m_step);
    // A null text leaves the edit or label showing what it showed, rather than clearing it.
    return text.isNull() ? current : text;
}

void EditTempBox::setMinValue(int v)
{
    m_lower = v;
    m_lowerEdit->setText(displayText(v, m_lowerEdit->text()));
}

void EditTempBox::setMaxValue(int v)
{
    m_upper = v;
    m_upperEdit->setText(displayText(v, m_upperEdit->text()));
}

void EditTempBox::setValueRange(int lower, int upper)
{
    setMinValue(lower);
    setMaxValue(upper);
}

void EditTempBox::setValueRange()
{
    setValueRange(m_lower, m_upper);
}

void EditTempBox::setValue(int v)
{
    m_value = v;
    m_valueLabel->setText(displayText(v, m_valueLabel->text()));
}

bool EditTempBox::judgeValue() const
{
    return m_lower <= m_value && m_value <= m_upper;
}

void EditTempBox::CheckRange()
{
    // Bounds work in either order: lowBound 100 and highBound -20 give the range -20 to 100, and a
    // lower limit of 150 becomes 100.
    const int lo = qMin(m_lowBound, m_highBound);
    const int hi = qMax(m_lowBound, m_highBound);
    m_lower = qBound(lo, m_lower, hi);
    m_upper = qBound(lo, m_upper, hi);
    // Redisplays both limits, because clamping changes the numbers but not the texts.
    setValueRange();
}
