/*
 * Fills a ChooseBox with an untitled EditDateTime, labels its yes and no buttons Confirm and
 * Cancel, and paints the panel background under everything.
 */
#include "modifytimewidget.h"

#include "colorbutton.h"
#include "editdatetime.h"
#include "panelstyle.h"

#include <QPainter>

ModifyTimeWidget::ModifyTimeWidget(QWidget* parent) : ChooseBox(parent, 750, 370)
{
    editDateTime = new EditDateTime(QString(), this);
    editDateTime->setGeometry(0, 50, 280, 60);
    m_yes->setText(PanelStyle::message(Msg::Confirm));
    m_no->setText(PanelStyle::message(Msg::Cancel));
}

void ModifyTimeWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PanelStyle::drawBackground(p, rect());
}
