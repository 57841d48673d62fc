/*
 * Lays out a fixed-size row around an integer value: a caption, two minus buttons, a numeric
 * EditParam and two plus buttons. The step buttons, setValue and the edit losing focus all go
 * through CheckRange, which clamps the value, shows it and emits the signal. The caption font is
 * refitted whenever the caption text is set.
 */
#include "editbox.h"

#include <QFontMetrics>

#include "colorbutton.h"
#include "editparam.h"
#include "panelstyle.h"
#include "textfit.h"
#include "valuetext.h"

#include <QHBoxLayout>
#include <QLabel>

EditBox::EditBox(int min, int max, QWidget* parent, const QString& caption, QString unit, int type, int step)
    : QWidget(parent), m_min(min), m_max(max), m_step(step != 0 ? step : 1), m_type(type)
{
    auto* row = new QHBoxLayout(this);
    row->setSpacing(10);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSizeConstraint(QLayout::SetFixedSize);

    m_caption = new QLabel(caption, this);
    m_caption->setFixedSize(kCaptionWidth, kCaptionHeight);
    m_caption->setWordWrap(true);
    // QLabel's alignment takes no wrap flag, so wrapping is switched on through setWordWrap
    // instead.
    m_caption->setAlignment(Qt::Alignment(kCaptionFlags & ~Qt::TextWordWrap));
    fitCaption();
    PanelStyle::setTextColour(m_caption, Qt::yellow);

    // Captions show the steps in displayed units, so step 10 gives "- 0.5" and "- 0.1", while the
    // buttons still move the stored value by 5 or 1.
    const QString five = QString::number(5.0 / m_step, 'g', 6);
    const QString one = QString::number(1.0 / m_step, 'g', 6);
    const QString captions[4] = {"- " + five, "- " + one, "+ " + one, "+ " + five};
    void (EditBox::*const actions[4])() = {&EditBox::SubFive, &EditBox::SubOne, &EditBox::AddOne, &EditBox::AddFive};
    for (int i = 0; i < 4; ++i) {
        m_buttons[i] = new ColorButton(captions[i], this, 3);
        m_buttons[i]->setFixedSize(130, 50);
        // A held button keeps stepping every 50 ms after a 300 ms delay.
        m_buttons[i]->SetRepeat();
        connect(m_buttons[i], &QPushButton::clicked, this, actions[i]);
    }

    m_edit = new EditParam(9, unit, this);
    m_edit->setFixedSize(150, 50);
    m_edit->setFrame(true);
    m_edit->setFont(PanelStyle::font(27));
    connect(m_edit, &EditParam::focusOut, this, &EditBox::CheckRange);

    row->addWidget(m_caption);
    row->addWidget(m_buttons[0]);
    row->addWidget(m_buttons[1]);
    row->addWidget(m_edit);
    row->addWidget(m_buttons[2]);
    row->addWidget(m_buttons[3]);
}

void EditBox::AddOne()
{
    ++m_value;
    CheckRange();
}

void EditBox::SubOne()
{
    --m_value;
    CheckRange();
}

void EditBox::AddFive()
{
    m_value += 5;
    CheckRange();
}

void EditBox::SubFive()
{
    m_value -= 5;
    CheckRange();
}

void EditBox::setValue(int v)
{
    m_value = v;
    CheckRange();
}

void EditBox::setValue()
{
    const QString text = boxValueText(m_value, m_type, m_step);
    // A null text from boxValueText leaves the shown text as it was.
    if (!text.isNull())
        m_edit->setText(text);
}

void EditBox::CheckRange()
{
    if (m_value < m_min) {
        // Example: with a minimum of 10, 3 becomes 10, but 0 stays 0 when setUse0 is on.
        if (!(m_value == 0 && m_use0))
            m_value = m_min;
    } else if (m_value > m_max) {
        m_value = m_max;
    }
    setValue();
    emit valueChanged(m_value);
}

void EditBox::setText(QString caption)
{
    m_caption->setText(caption);
    fitCaption();
}

int EditBox::fittedCaptionSize(const QString& caption)
{
    const QRect area(0, 0, kCaptionWidth, kCaptionHeight);
    int pixels = kCaptionPixels;
    // Stops at 14 px even if the caption still does not fit its 160 x 50 place.
    while (pixels > kSmallestCaption && !TextFit::fits(caption, PanelStyle::font(pixels), area, kCaptionFlags))
        --pixels;
    return pixels;
}

void EditBox::fitCaption()
{
    m_caption->setFont(PanelStyle::font(fittedCaptionSize(m_caption->text())));
}

void EditBox::setSampleShow()
{
    for (ColorButton* b : m_buttons)
        b->hide();
}

void EditBox::setLabelColor(QColor colour)
{
    PanelStyle::setTextColour(m_caption, colour);
}
