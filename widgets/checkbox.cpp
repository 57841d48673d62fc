#include "checkbox.h"

#include "panelstyle.h"

#include <QFile>

CheckBox::CheckBox(QWidget* parent, const QString& text) : QCheckBox(text, parent)
{
    PanelStyle::setTextColour(this, Qt::yellow);
    setFont(PanelStyle::font(28));
    QString sheet = QString("QCheckBox::indicator {width: %1px; height: %2px;} "
                            "QCheckBox::indicator:checked {border-image: url(./images/check.png);}")
                        .arg(32)
                        .arg(32);
    // Without the skin's tick the ticked state would not show at all.
    if (!QFile::exists("./images/check.png"))
        sheet += "QCheckBox::indicator {border: 2px solid #C0C0C0; background: white;}"
                 "QCheckBox::indicator:checked {background: #2E9E5A;}";
    setStyleSheet(sheet);
}
