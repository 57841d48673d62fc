#include "helpwidget.h"

HelpWidget::HelpWidget(QWidget* parent) : QWidget(parent)
{
    hide();
}
