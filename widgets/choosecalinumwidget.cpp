/*
 * Puts a drop-down of 4, 9 or 25 points on a 750 x 370 ChooseBox and keeps the base's yes and no
 * buttons.
 */
#include "choosecalinumwidget.h"

#include "boxpainting.h"
#include "combobox.h"
#include "panelstyle.h"

ChooseCaliNumWidget::ChooseCaliNumWidget(QWidget* parent) : ChooseBox(parent, 750, 370)
{
    m_combo = new ComboBox(this);
    m_combo->setFont(PanelStyle::font(33));
    // Across: (750 - 200) / 2 = 275. Down: 370 / 4 + 30 = 122, which is above the buttons at 235.
    m_combo->setGeometry((width() - 200) / 2, height() / 4 + 30, 200, 50);
    m_combo->addItem(" 4 ");
    m_combo->addItem(" 9 ");
    m_combo->addItem(" 25 ");
    m_combo->setFixedSize(200, 50);
    m_combo->setItemHeight(50);
}

void ChooseCaliNumWidget::paintEvent(QPaintEvent*)
{
    BoxPainting::paint(this, m_text, QRect(50, 50, m_width, 50), Qt::AlignCenter);
}
