#include "customionamewidget.h"

CustomIONameWidget::CustomIONameWidget(QWidget* parent) : QWidget(parent)
{
    hide();
}

void CustomIONameWidget::init()
{
}
