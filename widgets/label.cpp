/*
 * Shows a pixmap stretched to the label's size and emits clicked on each left-button press before
 * the base handling runs.
 */
#include "label.h"

#include <QMouseEvent>

Label::Label(QWidget* parent, QPixmap pixmap) : QLabel(parent)
{
    setScaledContents(true);
    setPixmap(pixmap);
}

void Label::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        emit clicked();
    QLabel::mousePressEvent(e);
}
