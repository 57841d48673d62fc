#include "checkbox.h"

#include "panelstyle.h"

CheckBox::CheckBox(QWidget* parent, const QString& text) : QCheckBox(text, parent)
{
    PanelStyle::setTextColour(this, Qt::yellow);
    setFont(PanelStyle::font(28));
    setStyleSheet(QString("QCheckBox::indicator {width: %1px; height: %2px;} "
                          "QCheckBox::indicator:checked {border-image: url(./images/check.png);}")
                      .arg(32)
                      .arg(32));
}
